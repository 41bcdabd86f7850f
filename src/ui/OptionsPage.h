#pragma once

#include "core/Settings.h"
#include "ui/OptionFieldRule.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace station {

// One tab of the options dialog: its controls, how they show the settings
// and how they go back into them. Controls carry their design names as object
// names; the dialog captions them from the language database by those names
// (buttons, check boxes and frames by component text, "lbl" labels by title
// text), so a page only gives the design captions.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    OptionsPage(const char* panelName, QWidget* parent);

    virtual void fill(const Settings& settings) = 0;
    virtual void store(Settings& settings) const = 0;
    // The rules OK checks before anything is stored.
    const QList<OptionFieldRule>& rules() const { return rules_; }

    // A combo box entry by its text; a text the list does not have (a hand-
    // edited setting) is added, so that the box shows what is stored.
    static void selectText(QComboBox* box, const QString& text);
    static void setChecked(QCheckBox* box, int value);
    static qint16 flag(const QCheckBox* box);

protected:
    // The name of element index of a control array ("txtRemoteAET_0").
    static QByteArray element(const char* name, int index);
    QLabel* label(const char* name, const char* caption);
    QCheckBox* checkBox(const char* name, const char* caption);
    QLineEdit* lineEdit(const char* name);
    // Discards every key but digits and backspace.
    QLineEdit* digitsEdit(const char* name, int maxLength);
    QComboBox* comboBox(const char* name, const QStringList& entries);
    QGroupBox* frame(const char* name, const char* caption);
    QPushButton* button(const char* name, const char* caption);
    void addRule(QLineEdit* field, OptionFieldRule::Kind kind, QList<const QWidget*> nameParts, int minimum = 1,
                 int maximum = 65535);

private:
    QList<OptionFieldRule> rules_;
};

}  // namespace station
