#pragma once

#include "core/Settings.h"
#include "ui/OptionChanges.h"

#include <QDialog>
#include <QHash>
#include <array>

class QLabel;
class QPushButton;
class QTabWidget;

namespace station {

class AdminOptionsPage;
class CentralDatabase;
class DisplayOptionsPage;
class ImageOptionsPage;
class LanguageTexts;
class LocalWorklistImport;
class Logger;
class NodesOptionsPage;
class OptionsPage;
class PrinterList;
class PrintOptionsPage;
class QueryOptionsPage;
class ScannerDialogs;
class ScannerOptionsPage;
class SettingsStore;
class WorklistOptionsPage;
struct OptionFieldRule;

// The options dialog: the settings in eight tabs. OK checks what was typed,
// stores it and applies what takes effect at once; Cancel stores nothing.
// Four tabs can be locked for everybody but the administrator; the Admin tab
// needs the administrator password every time the dialog is open. The dialog
// is made once and hidden, not destroyed, between openings; every opening
// shows the settings afresh.
class OptionForm : public QDialog {
    Q_OBJECT
public:
    enum Tab { ImageTab, ScannerTab, NodesTab, WorklistTab, QueryTab, DisplayTab, PrintTab, AdminTab, TabCount };

    OptionForm(Settings& settings, const SettingsStore& store, const QString& appFolder, const Logger& logger,
               LanguageTexts& texts, LocalWorklistImport& worklistImport, CentralDatabase& centralDatabase,
               ScannerDialogs& scannerDialogs, QWidget* owner = nullptr);
    ~OptionForm() override;

    QTabWidget* tabs = nullptr;  // OptionTabs
    ImageOptionsPage* imagePage = nullptr;
    ScannerOptionsPage* scannerPage = nullptr;
    NodesOptionsPage* nodesPage = nullptr;
    WorklistOptionsPage* worklistPage = nullptr;
    QueryOptionsPage* queryPage = nullptr;
    DisplayOptionsPage* displayPage = nullptr;
    PrintOptionsPage* printPage = nullptr;
    AdminOptionsPage* adminPage = nullptr;  // picAdmin
    QWidget* lockedNotice = nullptr;  // picSettingsLabel with lblLockedSettings
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // True after the administrator password, until OK or Cancel.
    bool isAdministrator() const { return administrator_; }
    // Whether a tab is locked for everybody but the administrator.
    bool isLocked(int tab) const;
    // Whether the field is marked as holding a refused value.
    static bool showsRefusal(const QWidget* field);

    // Opening: runs the opening steps when the dialog becomes visible.
    void setVisible(bool visible) override;
    // OK: refuses a value it cannot take (a message names the field, nothing
    // is stored), else stores everything and hides the dialog.
    void confirm();
    // Cancel and the window's close box: nothing is stored.
    void reject() override;

signals:
    // OK stored the settings; what the main window applies now.
    void optionsApplied(const station::OptionChanges& changes);

private:
    void buildTabs();
    void loadCaptions();
    void prepareOpening();
    void showTab(int index);
    void applyLocks(int index);
    const OptionFieldRule* refusedField(int* tab) const;
    void refuse(const OptionFieldRule& rule, int tab);
    QString refusalText(const OptionFieldRule& rule, int tab) const;
    void store();
    void pickModality(int index, const QString& modality);
    OptionsPage* page(int tab) const;

    Settings& settings_;
    const SettingsStore& store_;
    QString appFolder_;
    const Logger& logger_;
    LanguageTexts& texts_;
    LocalWorklistImport& worklistImport_;
    CentralDatabase& centralDatabase_;
    ScannerDialogs& scannerDialogs_;
    // Stores its printers at once, by its own buttons, not by OK.
    PrinterList* printerList_ = nullptr;

    bool administrator_ = false;
    bool opening_ = false;
    int shownLanguage_ = 0;  // the language list's index at opening
    // Field texts as the opening showed them: only what the user changed is
    // checked, so a hand-edited setting on a locked tab never blocks OK.
    QHash<const QWidget*, QString> shownTexts_;
};

}  // namespace station
