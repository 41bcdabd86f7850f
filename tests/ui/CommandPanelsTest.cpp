/*
 * Exercises the main window's command area. The Panels fixture builds a standard toolbar panel, a
 * touch panel, a menu bar and a status bar in one window for a chosen language, and the tests then
 * find controls by object name, load captions from the language texts, and click buttons to watch
 * highlight, filter-panel, view-position and body-part state change. All four panels take captions
 * from one shared CaptionLoader, so a missing text database is logged once and not once per panel.
 * The mnemonic cases call MnemonicAssigner directly on plain string lists. A fresh Panels is built
 * for each test and each language case, so no widget state carries over between them.
 */
#include "ShellStation.h"
#include "ui/BodypartSelection.h"
#include "ui/CaptionLoader.h"
#include "ui/MainMenuBar.h"
#include "ui/MainStatusBar.h"
#include "ui/MnemonicAssigner.h"
#include "ui/StandardPanel.h"
#include "ui/StationIcons.h"
#include "ui/TouchPanel.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace station;

namespace {
// Every panel of the main window's command area in one window.
struct Panels {
    // Declared before window, so it is built first and destroyed last; the panels hold its
    // context, and they go away with window before shell does.
    test::ShellStation shell;
    QWidget window;
    // Non-owning pointers; window is the parent of each widget and deletes them.
    StandardPanel* standard;
    TouchPanel* touch;
    MainMenuBar* menus;
    MainStatusBar* status;

    // The language number selects the text set; the caption test pairs 0, 1 and 2 with the
    // captions each one must produce.
    explicit Panels(int language) : shell(language)
    {
        auto* layout = new QVBoxLayout(&window);
        standard = new StandardPanel(shell.iconFolder(), &window);
        touch = new TouchPanel(shell.ctx(), shell.iconFolder(), &window);
        menus = new MainMenuBar(&window);
        status = new MainStatusBar(&window);
        // setMenuBar places the menu bar above the stacked widgets instead of making it one of
        // them.
        layout->setMenuBar(menus);
        layout->addWidget(standard);
        layout->addWidget(touch);
        layout->addWidget(status);
    }
    void loadCaptions()
    {
        // The guard names the form step that loggable caption failures are reported under; the
        // caption test checks that no such line appears when every key resolves.
        ErrorGuard guard(shell.ctx().logger, "MainForm InitFormControls");
        // One loader is shared by all four panels so that logFirstFailure writes a single line for
        // the whole form, however many lookups failed.
        CaptionLoader captions(*shell.ctx().texts);
        standard->loadCaptions(captions);
        touch->loadCaptions(captions);
        menus->loadCaptions(captions);
        status->loadCaptions(captions);
        captions.logFirstFailure(guard);
    }
    QString component(const QString& key)
    {
        // The batch scope is held only around this single lookup and ends when component returns.
        LanguageTexts::Batch batch(*shell.ctx().texts);
        return shell.ctx().texts->ComponentText(key);
    }
};

// Drops each '&' not followed by another '&', so mnemonic marks vanish but a literal ampersand
// survives: "E&xit" becomes "Exit", and "Save && Close" becomes "Save & Close", because the first
// '&' of the pair is kept and the second, followed by a space, is removed. Both sides are stripped
// so a menu entry still matches its database text after MnemonicAssigner has moved its mark.
QString withoutMarks(QString text) { return text.remove(QRegularExpression("&(?!&)")); }
}  // namespace

// findChild searches the whole widget tree, so menu actions parented under the menu bar are found
// as well as the panel widgets.
TEST(CommandPanels, EveryNamedControlIsBuilt)
{
    Panels p(1);
    QStringList names = {"picDefault", "frmGeneral", "frmXRay", "frmLayout", "frmImage", "tbGeneral", "tbXRay",
                         "tbLayout", "tbImage", "lblBodypart", "cmbBodypart", "cmdApply", "cmdEditSettings",
                         "lblImageEnhancement", "cmdImgEnhancement_0", "cmdImgEnhancement_1", "cmdImgEnhancement_2",
                         "cmdFilterPreview", "picTouch", "picFilter", "lblCurFilter", "lstBodypart", "cmdListUp",
                         "cmdListDown", "picViewPos", "StatusBar1", "PreviewPopup", "PopDB"};
    // Toolbar buttons are named after their bar plus '_' plus their lowercase key.
    for (const char* key : {"notfall", "worklist", "exit"})
        names << QString("tbGeneral_") + key;
    for (const char* key : {"xray", "calibrate", "send"})
        names << QString("tbXRay_") + key;
    for (const char* key : {"disp1", "disp2", "disp4"})
        names << QString("tbLayout_") + key;
    for (const char* key : {"left", "right", "zoomin", "fliph", "flipv", "zoomout", "pan", "roi", "magnify", "roiwl",
                            "invert", "reset", "print"})
        names << QString("tbImage_") + key;
    for (const char* b : {"Emergency", "Exit", "Calibrate", "XRay", "Wkl", "NewPat", "RCCW", "RCW", "ZoomIn",
                          "ZoomOut", "FlipHori", "FlipVert", "Crop", "ROIWL", "Magnify", "Pan", "WL", "Send", "Reset",
                          "FilterSoft", "FilterMedium", "FilterStrong", "Filter", "FilterOK", "EditSettings"})
        names << QString("cmdTouch") + b;
    // View positions count from 0 but status bar panels from 1, so i = 0 checks optViewPosition_0
    // and StatusBar1_Panel1.
    for (int i = 0; i < 4; ++i)
        names << QString("optViewPosition_%1").arg(i) << QString("StatusBar1_Panel%1").arg(i + 1);
    names << p.menus->entryNames();
    for (const QString& name : names)
        EXPECT_NE(p.window.findChild<QObject*>(name), nullptr) << name.toStdString();
    // Toolbar buttons in their index order, found by their exact key.
    QStringList imageKeys;
    // buttons() yields the toolbar's buttons in index order, and keyOf gives each one's key
    // without the bar prefix.
    for (PictogramButton* b : p.standard->tbImage->buttons())
        imageKeys << p.standard->tbImage->keyOf(b);
    EXPECT_EQ(imageKeys.join(','), "left,right,zoomin,fliph,flipv,zoomout,pan,roi,magnify,roiwl,invert,reset,print");
    // Key lookup is case-sensitive: "Left" does not find the "left" button.
    EXPECT_EQ(p.standard->tbImage->button("Left"), nullptr);
    // The picture a button draws can have a different name from its key, as the roi key drawing
    // "cut" shows.
    EXPECT_EQ(p.standard->tbImage->buttonImage("roi"), "cut");
}

TEST(CommandPanels, CaptionsComeFromTheLanguageDatabaseInEachLanguage)
{
    const struct {
        int language;
        const char* emergency;
        const char* newPatient;
        const char* imagesWord;
    } cases[] = {{0, "Notfall", "Neuer Patient", "Bild(er)"}, {1, "Emergency", "New Patient", "image(s)"},
                 {2, "Akut", "Ny patient", "bild(er)"}};
    for (const auto& c : cases) {
        Panels p(c.language);
        p.loadCaptions();
        // The same database text is expected on the toolbar's "notfall" key and on the touch
        // panel's Emergency button.
        EXPECT_EQ(p.standard->tbGeneral->button("notfall")->text(), c.emergency);
        EXPECT_EQ(p.touch->button("cmdTouchEmergency")->text(), c.emergency);
        EXPECT_EQ(p.touch->button("cmdTouchNewPat")->text(), c.newPatient);
        // The count text is the number, a space and the translated word, e.g. "3 image(s)" for
        // language 1.
        p.status->showImageCount(3);
        EXPECT_EQ(p.status->panel(2)->text(), QString("3 ") + c.imagesWord);

        // Every caption is the database's text for its key.
        for (CommandToolbar* bar : p.standard->toolbars()) {
            for (PictogramButton* b : bar->buttons())
                EXPECT_EQ(b->text(), p.component(b->objectName())) << b->objectName().toStdString();
        }
        for (PictogramButton* b : p.touch->buttons()) {
            if (b == p.touch->cmdListUp || b == p.touch->cmdListDown)
                continue;  // arrows only
            // Touch buttons do not use their object name as the key; TouchPanel::captionKey maps
            // it first.
            EXPECT_EQ(b->text(), p.component(TouchPanel::captionKey(b->objectName()))) << b->objectName().toStdString();
        }
        EXPECT_EQ(p.standard->frmImage->title(), p.component("frmImage"));
        EXPECT_EQ(p.standard->cmdFilterPreview->text(), p.component("ImgProcPreview"));
        EXPECT_EQ(p.touch->picViewPos->optViewPosition[3]->text(), p.component("optViewPosition_3"));
        for (const QString& name : p.menus->entryNames()) {
            QAction* entry = p.menus->entry(name);
            // entryNames also lists names without an action and separators, neither of which
            // carries a caption.
            if (!entry || entry->isSeparator())
                continue;
            // Three menu entries share their text with another control's key; every other entry is
            // looked up under its own name.
            const QString key = name == "mnuFileNew" ? "cmdNewStudy" : name == "mnuPan" ? "tbImage_pan"
                                : name == "mnuProcessingPreview"             ? "ImgProcPreview"
                                                                             : name;
            EXPECT_EQ(withoutMarks(entry->text()), withoutMarks(p.component(key))) << name.toStdString();
        }
        EXPECT_FALSE(p.shell.errorLog().contains("InitFormControls")) << p.shell.errorLog().toStdString();
    }
}

// The texts are set up with 0 and the test expects every lookup to fail, leaving the captions set
// at design time and producing exactly one log line.
TEST(CommandPanels, WithoutLanguageDatabaseTheDesignedCaptionsStayAndOneLineIsLogged)
{
    test::TestStation station;
    station.context().setUpTexts(0);
    StandardPanel standard(test::builtStationFolder());
    MainMenuBar menus;
    ErrorGuard guard(station.context().logger, "MainForm InitFormControls");
    {
        CaptionLoader captions(*station.context().texts);
        standard.loadCaptions(captions);
        menus.loadCaptions(captions);
        captions.logFirstFailure(guard);
    }
    EXPECT_EQ(standard.tbImage->button("left")->text(), "Rot. acw");
    EXPECT_EQ(standard.frmXRay->title(), "X-Ray");
    EXPECT_EQ(menus.entry("mnuExit")->text(), "E&xit");
    // Many lookups fail across both panels, yet the shared loader yields a single line.
    EXPECT_EQ(QString(station.readFile("Logs/Error.log")).count("MainForm InitFormControls"), 1);
}

// The bar itself and every submenu found through menu(name) are checked separately, because
// mnemonics only have to be distinct within one menu.
TEST(Mnemonics, EveryVisibleMenuEntryHasOneOfItsOwnInEachLanguage)
{
    for (int language : {0, 1, 2}) {
        Panels p(language);
        p.loadCaptions();
        QList<QWidget*> menus{p.menus};
        for (const QString& name : p.menus->entryNames()) {
            if (QMenu* m = p.menus->menu(name))
                menus << m;
        }
        for (QWidget* menu : menus) {
            QSet<QChar> used;
            for (QAction* a : menu->actions()) {
                // Hidden entries and separators take no keyboard mark, and the "?" entry has no
                // letter or digit that could carry one.
                if (!a->isVisible() || a->isSeparator() || a->text() == "?")
                    continue;
                const QChar m = MnemonicAssigner::mnemonicOf(a->text());
                EXPECT_FALSE(m.isNull()) << language << " " << a->text().toStdString();
                // Uniqueness is checked on the exact character mnemonicOf returns.
                EXPECT_FALSE(used.contains(m)) << language << " " << menu->objectName().toStdString() << ": "
                                               << a->text().toStdString();
                used.insert(m);
            }
        }
    }
}

// Trace of the first case: "&File" keeps F; "&Fit" loses its taken F and moves to its next letter
// i; "Fax" has only the taken initial F, so it moves to a. Letters compare without case, as "X-Ray
// ..." shows: the x of "E&xit" takes its X, so it falls to R, the initial of its second word.
TEST(Mnemonics, KeptWhenFreeOtherwiseAFreeInitialThenAnyLetter)
{
    const struct {
        QStringList in, out;
    } cases[] = {
        {{"&File", "&Fit", "Fax"}, {"&File", "F&it", "F&ax"}},
        {{"Zoom In", "Zoom Out"}, {"&Zoom In", "Zoom &Out"}},
        {{"Save && Close", "Send"}, {"&Save && Close", "S&end"}},
        {{"X-Ray ...", "E&xit"}, {"X-&Ray ...", "E&xit"}},
        {{"50 mm", "100 mm"}, {"&50 mm", "&100 mm"}},
        {{"Fit", "&File"}, {"F&it", "&File"}},  // a mark the text brings wins over an initial
        // Crop's letters are all taken: Copy moves on to a later letter of its own.
        {{"Orientation", "Copy", "Pan", "Reset", "Crop"}, {"&Orientation", "Cop&y", "&Pan", "&Reset", "&Crop"}},
        {{"a", "A"}, {"&a", "A"}},  // nothing free: left without one
    };
    // In the Crop case r, o and p are held by Reset, Orientation and Pan, so C must go to Crop
    // even though Copy comes first.
    for (const auto& c : cases)
        EXPECT_EQ(MnemonicAssigner::assign(c.in), c.out) << c.in.join('|').toStdString();
}

TEST(CommandPanels, KeyboardShortcutsOfTheDesktop)
{
    // Language 1 is enough here; shortcuts do not depend on the caption texts.
    Panels p(1);
    EXPECT_EQ(p.menus->entry("mnuExit")->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(p.menus->entry("mnuImageRemove")->shortcut(), QKeySequence("Shift+Del"));
    EXPECT_EQ(p.menus->entry("mnuPrint")->shortcut(), QKeySequence("Ctrl+P"));
    // F1 asks for help although the help entry itself is not shown.
    QSignalSpy help(p.menus->entry("mnuHelp"), &QAction::triggered);
    p.window.show();
    p.window.activateWindow();
    // A key click only reaches window shortcuts once the window is active, so the test stops here
    // when activation fails instead of reporting a misleading count.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    QTest::keyClick(&p.window, Qt::Key_F1);
    EXPECT_EQ(help.count(), 1);
    EXPECT_FALSE(p.menus->entry("mnuHelp")->isVisible());
}

TEST(CommandPanels, MenusShowWhatTheStationOffersAndHideTheRest)
{
    Panels p(1);
    for (const char* shown : {"mnuFile", "mnuImage", "mnuView", "mnuPrint", "mnuXRay", "mnuFileSend", "mnuExit",
                              "mnuImageOrientation", "mnuZoom50", "mnuViewLayout", "mnuWorklist", "mnuOptions"})
        EXPECT_TRUE(p.menus->entry(shown)->isVisible()) << shown;
    for (const char* hidden : {"mnuFileOpen", "mnuFileImportDicom", "mnuFileSource", "mnuImageMarker", "mnuImageFilter",
                               "mnuFit", "mnuViewRcvStatus", "mnuViewVarian", "mnuProcessingPreview", "mnuVarian",
                               "mnuInfoAbout", "mnuHelp"})
        EXPECT_FALSE(p.menus->entry(hidden)->isVisible()) << hidden;
    // A menu whose entries are all hidden leaves no empty title on the bar.
    EXPECT_FALSE(p.menus->entry("mnuInfo")->isVisible());
    // actions() counts every action of each popup menu, separators included.
    EXPECT_EQ(p.menus->PreviewPopup->actions().size(), 6);
    EXPECT_EQ(p.menus->PopDB->actions().size(), 2);
}

TEST(CommandPanels, EveryPictogramIsDrawnAndLegibleAtTouchSize)
{
    Panels p(1);
    QList<PictogramButton*> buttons = p.touch->buttons();
    for (CommandToolbar* bar : p.standard->toolbars())
        buttons << bar->buttons();
    for (PictogramButton* b : buttons) {
        // Every button of both panels is rendered at the 48 by 48 touch size.
        const QImage image = b->icon().pixmap(48, 48).toImage();
        ASSERT_FALSE(image.isNull()) << b->objectName().toStdString();
        // Not a blank square: enough opaque pixels to be seen.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        // More than 10 percent of the pixels must have alpha above 128: 48 * 48 / 10 is 230 in
        // integer division.
        EXPECT_GT(opaque, 48 * 48 / 10) << b->objectName().toStdString();
    }
    EXPECT_FALSE(StationIcons::icon(test::builtStationFolder(), "xraygray").pixmap(48, 48).isNull());
    // An unknown key gives a null icon rather than a blank or placeholder picture.
    EXPECT_TRUE(StationIcons::icon(test::builtStationFolder(), "nosuchkey").isNull());
    // A button's picture can be swapped by key at run time and read back under the new name.
    p.standard->tbXRay->setButtonImage("xray", "xraygray");
    EXPECT_EQ(p.standard->tbXRay->buttonImage("xray"), "xraygray");
    // The window icon the splash settings name and the splash logo.
    const StationIdentity identity = StationIdentity::read(test::builtStationFolder());
    EXPECT_FALSE(QPixmap(identity.IconPath).isNull()) << identity.IconPath.toStdString();
    EXPECT_EQ(QPixmap(test::builtStationFolder() + "/icons/logo.bmp").size(), QSize(96, 96));
}

TEST(TouchPanel, ToolButtonsLightUpOneAtATime)
{
    Panels p(1);
    auto colour = [&](const char* name) { return p.touch->button(name)->palette().color(QPalette::Button); };
    const QColor face = p.touch->palette().color(QPalette::Button);
    // Both buttons are enabled first because click() on a disabled button emits nothing.
    p.touch->button("cmdTouchCrop")->setEnabled(true);
    p.touch->button("cmdTouchWL")->setEnabled(true);
    p.touch->button("cmdTouchCrop")->click();
    EXPECT_EQ(colour("cmdTouchCrop"), TouchPanel::HighlightColour);
    p.touch->button("cmdTouchWL")->click();
    EXPECT_EQ(p.touch->highlightedTool(), p.touch->button("cmdTouchWL"));
    EXPECT_EQ(colour("cmdTouchWL"), TouchPanel::HighlightColour);
    // After WL lights up, every other tool, Crop included, is back to the panel's normal button
    // face.
    for (const char* other : {"cmdTouchCrop", "cmdTouchROIWL", "cmdTouchMagnify", "cmdTouchPan"})
        EXPECT_EQ(colour(other), face) << other;
    // Not a tool: no light.
    p.touch->highlightTool(p.touch->button("cmdTouchReset"));
    EXPECT_EQ(p.touch->highlightedTool(), p.touch->button("cmdTouchWL"));
}

TEST(TouchPanel, FilterButtonOpensAndClosesTheFilterPanel)
{
    Panels p(1);
    QPushButton* filter = p.touch->button("cmdTouchFilter");
    // The filter panel starts hidden; the checkable Filter button toggles both its own checked
    // state and the panel.
    EXPECT_TRUE(p.touch->picFilter->isHidden());
    filter->click();
    EXPECT_FALSE(p.touch->picFilter->isHidden());
    EXPECT_TRUE(filter->isChecked());
    filter->click();
    EXPECT_TRUE(p.touch->picFilter->isHidden());
    EXPECT_FALSE(filter->isChecked());
}

TEST(TouchPanel, ViewPositionIsChosenAndClearedByItsButton)
{
    Panels p(1);
    ViewPositionSelector* v = p.touch->picViewPos;
    const QColor face = v->palette().color(QPalette::Button);
    // -1 stands for no view position; it is set explicitly so the first click starts from nothing
    // chosen.
    p.shell.ctx().MammoViewSelection = -1;
    v->optViewPosition[1]->click();
    EXPECT_EQ(p.shell.ctx().MammoViewSelection, 1);
    EXPECT_EQ(v->optViewPosition[1]->palette().color(QPalette::Button), ViewPositionSelector::SelectedColour);
    v->optViewPosition[3]->click();
    EXPECT_EQ(p.shell.ctx().MammoViewSelection, 3);
    // Choosing another position restores the previous button's face colour.
    EXPECT_EQ(v->optViewPosition[1]->palette().color(QPalette::Button), face);
    // Clicking the chosen position a second time clears the selection back to -1.
    v->optViewPosition[3]->click();
    EXPECT_EQ(p.shell.ctx().MammoViewSelection, -1);
    EXPECT_EQ(v->optViewPosition[3]->palette().color(QPalette::Button), face);
}

TEST(BodypartSelection, ListsFollowEachOtherAndThePickIsStored)
{
    Panels p(1);
    StationContext& ctx = p.shell.ctx();
    // One object ties the standard panel's box, the touch list, the current-filter label and both
    // arrow buttons to the stored body-part index.
    BodypartSelection selection(ctx, p.standard->cmbBodypart, p.touch->lstBodypart, p.touch->lblCurFilter,
                                p.touch->cmdListUp, p.touch->cmdListDown);
    const QStringList parts{"Chest PA", "Hand", "Knee"};
    // "none" is returned only while no BodypartIndex has been written, so it shows that nothing
    // was stored.
    auto stored = [&] { return ctx.store.text("Default", "BodypartIndex", "none"); };

    // With three parts the valid indices are 0 to 2.
    ctx.settings.BodypartIndex = 3;  // out of range: the first entry, nothing written
    selection.load(parts);
    EXPECT_EQ(p.standard->cmbBodypart->currentIndex(), 0);
    EXPECT_EQ(p.touch->lstBodypart->currentRow(), 0);
    EXPECT_EQ(p.touch->lblCurFilter->text(), "Chest PA");
    EXPECT_EQ(stored(), "none");

    // Enabled before clicking, since a disabled button ignores click().
    p.touch->cmdListUp->setEnabled(true);
    p.touch->cmdListUp->click();  // at the first entry: stays
    EXPECT_EQ(p.standard->cmbBodypart->currentIndex(), 0);
    p.touch->cmdListDown->click();
    EXPECT_EQ(p.touch->lstBodypart->currentRow(), 1);
    EXPECT_EQ(p.touch->lblCurFilter->text(), "Hand");
    // Each arrow step updates the setting and the stored value together.
    EXPECT_EQ(ctx.settings.BodypartIndex, 1);
    EXPECT_EQ(stored(), "1");
    p.touch->cmdListDown->click();
    p.touch->cmdListDown->click();  // at the last entry: stays
    EXPECT_EQ(p.standard->cmbBodypart->currentIndex(), 2);
    EXPECT_EQ(stored(), "2");

    // A pick in the touch list is the one selection: the box shows it too.
    p.touch->lstBodypart->setCurrentRow(0);
    EXPECT_EQ(p.touch->lblCurFilter->text(), "Chest PA");
    EXPECT_EQ(stored(), "0");
    EXPECT_EQ(p.standard->cmbBodypart->currentIndex(), 0);
    EXPECT_EQ(selection.selectedBodypart(), "Chest PA");

    // While the window loads, the box's selection changes nothing else.
    ctx.FormLoading = true;
    p.standard->cmbBodypart->setCurrentIndex(1);
    EXPECT_EQ(p.touch->lstBodypart->currentRow(), 0);
    EXPECT_EQ(stored(), "0");
    ctx.FormLoading = false;

    // Keys typed into the box are dropped.
    p.standard->cmbBodypart->setCurrentIndex(0);
    QTest::keyClick(p.standard->cmbBodypart, Qt::Key_Down);
    QTest::keyClick(p.standard->cmbBodypart, Qt::Key_K);
    EXPECT_EQ(p.standard->cmbBodypart->currentIndex(), 0);
}
