#pragma once

#include "ui/OptionsPage.h"

class QCheckBox;
class QComboBox;

namespace station {

// Tab "GUI": language, start tab, command panels and what the viewers show.
class DisplayOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    explicit DisplayOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    void store(Settings& settings) const override;
    // The main window's tab captions, the entries of the start tab list.
    void setStartTabs(const QStringList& captions);
    // The language is no field of Settings: it is read once at program entry
    // from "GUI"/"Language". Index 0 German, 2 Swedish, any other English.
    void showLanguage(int index);
    int chosenLanguage() const;

    QComboBox* language = nullptr;   // cboLanguage: Deutsch, English, Svenska (index 0, 1, 2)
    QComboBox* startTab = nullptr;   // cboTab
    QComboBox* startPanels = nullptr;  // cboPanels
    QCheckBox* touchScreen = nullptr;
    QCheckBox* secondaryDisplay = nullptr;
    QCheckBox* updateSecondaryDisplay = nullptr;
    QCheckBox* verticalRuler = nullptr;
    QCheckBox* patientCaptions = nullptr;
    QCheckBox* personalNumber = nullptr;  // chkCPR
};

}  // namespace station
