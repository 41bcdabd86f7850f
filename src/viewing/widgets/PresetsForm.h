#pragma once

#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/Settings.h"
#include "core/SettingsStore.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <functional>

namespace station {

class LanguageTexts;

// The image presets dialog: pick a body part, see the preset new images of
// it get (window offsets, edge enhancement, rotation, flip, automatic filter
// entry) and store a changed one through BodypartPreset's writer. Modeless,
// owned by the main window, deleted when closed.
//
// While it is open the viewer's mouse tool is the presets' region tool; on
// closing it hands back the tool the caller remembered when opening it
// (mouseToolChanged). Body parts it adds or removes are announced for the
// main window's list.
class PresetsForm : public QDialog {
    Q_OBJECT
public:
    // The mouse tool while the dialog is open; no gesture uses it.
    static constexpr int RegionToolWhileOpen = 10;
    struct Entry {
        const char* text;  // title key, or a fixed text
        int value;
    };
    static constexpr Entry RotationEntries[4] = {{"none", 0}, {"90\u00B0", 3}, {"180\u00B0", 2}, {"270\u00B0", 1}};
    static constexpr Entry FlipEntries[4] = {{"none", 0}, {"horizontal", 1}, {"vertical", 2}, {"hor / ver", 3}};

    // bodyparts: the main window's body-part list, in its order.
    PresetsForm(const Logger& logger, const SettingsStore& store, Settings& settings, LanguageTexts* texts,
                const MessageCache& messages, const QString& applicationTitle, const QString& appFolder,
                const QStringList& bodyparts, int rememberedMouseTool, QWidget* owner = nullptr);
    ~PresetsForm() override;

    QComboBox* bodypartBox = nullptr;
    QLineEdit* widthOffsetEdit = nullptr;
    QLineEdit* levelOffsetEdit = nullptr;
    QSlider* edgeStrengthSlider = nullptr;
    QSlider* edgeLengthSlider = nullptr;
    QComboBox* rotationBox = nullptr;
    QComboBox* flipBox = nullptr;
    QComboBox* autoFilterBox = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* deleteButton = nullptr;

    // Shows an information box with the application title; tests replace it.
    std::function<void(const QString& text)> showInformation;

    // The preset of a name into the controls (message 25 when it is missing).
    void loadPreset(const QString& name);
    // saveButton: the controls into the shown body part's preset file.
    void save();
    // deleteButton: the shown body part's folder and entry go.
    void deleteBodypart();

    // Closed by Close, Escape or its box: the place is kept and the mouse tool handed back.
    void done(int result) override;

signals:
    void mouseToolChanged(int tool);
    void bodypartAdded(const QString& name);
    void bodypartRemoved(int index);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillWindow(LanguageTexts* texts, const QStringList& bodyparts);
    void pickBodypart(int index);
    QString bodypartFolder(const QString& name) const;

    const Logger& logger_;
    const SettingsStore& store_;
    Settings& settings_;
    const MessageCache& messages_;
    QString applicationTitle_;
    QString appFolder_;
    int rememberedMouseTool_;
};

}  // namespace station
