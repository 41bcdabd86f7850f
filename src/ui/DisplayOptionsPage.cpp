/*
 * Builds the "GUI" options page: language, start tab and start display lists, plus check boxes for
 * touch UI, secondary display, ruler, captions and the personal number. fill copies Settings into
 * the widgets and store copies them back. The language travels separately through showLanguage and
 * chosenLanguage, and the start tab entries arrive later through setStartTabs. The start display
 * list is fixed at its first entry and disabled.
 */
#include "ui/DisplayOptionsPage.h"

#include "ui/TypingBlocker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace station {

// "Picture1" is passed to the OptionsPage base as this page's name.
DisplayOptionsPage::DisplayOptionsPage(QWidget* parent) : OptionsPage("Picture1", parent)
{
    language =
        comboBox("cboLanguage", {QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Svenska")});
    TypingBlocker::install(language);
    // Starts empty; setStartTabs supplies the entries, and fill can select a tab only once they
    // are there.
    startTab = comboBox("cboTab", {});
    // The viewer always starts with one panel; the list shows it and stores nothing.
    startPanels = comboBox("cboPanels", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
    startPanels->setEnabled(false);

    QLabel* languageLabel = label("lblLanguage", "Language:");
    QLabel* tabLabel = label("lblTab", "Start Tab:");
    QLabel* panelsLabel = label("lblPanels", "Start Display:");
    languageLabel->setBuddy(language);
    tabLabel->setBuddy(startTab);
    panelsLabel->setBuddy(startPanels);
    auto* form = new QFormLayout;
    form->addRow(languageLabel, language);
    form->addRow(QString(), label("lblRestartInfo", "(New language settings requires program restart !)"));
    form->addRow(tabLabel, startTab);
    form->addRow(panelsLabel, startPanels);

    touchScreen = checkBox("chkTouchScreen", "Enable Touchscreen UI");
    secondaryDisplay = checkBox("chkSecDisp", "Show secondary display");
    updateSecondaryDisplay = checkBox("chkUpdateSecDisp", "Always apply window width/center to secondary display");
    verticalRuler = checkBox("chkVerticalRuler", "Display vertical ruler");
    patientCaptions = checkBox("chkPatCaptions", "Display Patient captions");
    personalNumber = checkBox("chkCPR", "CPR - Nr.");

    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    for (QWidget* w : {touchScreen, secondaryDisplay, updateSecondaryDisplay, verticalRuler, patientCaptions,
                       personalNumber})
        page->addWidget(w);
    page->addStretch(1);
}

// clear() drops the selection and addItems into an empty list selects its first entry, so the old
// index is saved first and restored afterwards.
void DisplayOptionsPage::setStartTabs(const QStringList& captions)
{
    const int current = startTab->currentIndex();
    startTab->clear();
    startTab->addItems(captions);
    startTab->setCurrentIndex(current);
}

// Index 0 and index 2 are shown as they are; any other value, for example 5 or -1, selects English
// at index 1.
void DisplayOptionsPage::showLanguage(int index) { language->setCurrentIndex(index == 0 || index == 2 ? index : 1); }

int DisplayOptionsPage::chosenLanguage() const { return language->currentIndex(); }

void DisplayOptionsPage::fill(const Settings& s)
{
    // An InitTab outside the current entries, for example 7 with 5 tabs, leaves no tab selected
    // instead of picking a wrong one.
    startTab->setCurrentIndex(s.InitTab >= 0 && s.InitTab < startTab->count() ? s.InitTab : -1);
    startPanels->setCurrentIndex(0);
    setChecked(touchScreen, s.TouchScreen);
    setChecked(secondaryDisplay, s.SecDisp);
    setChecked(updateSecondaryDisplay, s.UpdateSecDisp);
    // The ruler and the personal number box use QCheckBox directly, while the other boxes go
    // through the page's setChecked and flag helpers.
    verticalRuler->setChecked(s.VerticalRuler);
    setChecked(patientCaptions, s.PatientCaptions);
    personalNumber->setChecked(s.CPR);
}

void DisplayOptionsPage::store(Settings& s) const
{
    // With no tab selected, InitTab keeps its old value. The start display and the language are
    // not written to Settings here.
    if (startTab->currentIndex() >= 0)
        s.InitTab = qint16(startTab->currentIndex());
    s.TouchScreen = flag(touchScreen);
    s.SecDisp = flag(secondaryDisplay);
    s.UpdateSecDisp = flag(updateSecondaryDisplay);
    s.VerticalRuler = verticalRuler->isChecked();
    s.PatientCaptions = flag(patientCaptions);
    s.CPR = personalNumber->isChecked();
}

}  // namespace station
