/*
 * Builds the menu bar and two pop-up menus from one constant table, walking the rows in order so
 * that each parent menu exists before the rows that name it. Each row becomes a QMenu with its
 * title action, a separator or a plain QAction, named after the row and registered by name in
 * entries_ (actions) or menus_ (menus). order_ keeps the table order for caption loading. After
 * the walk, top-level titles with nothing to show are hidden and F1 is bound to the help entry.
 * loadCaptions, called later, replaces the captions and then re-marks mnemonics, which depend on
 * the visibility set here.
 */
#include "ui/MainMenuBar.h"

#include "ui/MnemonicAssigner.h"

#include <QKeySequence>

namespace station {

namespace {
enum class Kind { Menu, Item, Separator };

// A row's parent is the name of an earlier Menu row, "" for a top-level title or nullptr for a
// pop-up; only Menu rows may use "", because items and separators are added straight to the parent
// menu.
struct MenuEntry {
    const char* name;
    const char* parent;  // "" for the menu bar
    Kind kind;
    const char* caption;
    bool visible;
    const char* captionKey = nullptr;  // when the caption comes from another control
    // Key sequence in Qt's portable text form, e.g. "Ctrl+O" or "Shift+Del"; nullptr leaves the
    // action without one.
    const char* shortcut = nullptr;
};

constexpr bool Shown = true;
constexpr bool Hidden = false;
constexpr Kind M = Kind::Menu;
constexpr Kind I = Kind::Item;
constexpr Kind S = Kind::Separator;

// Entries in the order they appear; a submenu comes before its entries.
constexpr MenuEntry Entries[] = {
    {"mnuFile", "", M, "&File", Shown},
    {"mnuFileNew", "mnuFile", I, "&New Study", Shown, "cmdNewStudy"},
    {"mnuFileEmergency", "mnuFile", I, "E&mergency", Shown},
    {"mnuFileOpen", "mnuFile", I, "&Open ...", Hidden},
    {"mnuFileImport", "mnuFile", M, "&Import", Shown},
    {"mnuPic", "mnuFileImport", I, "Picture...", Shown, nullptr, "Ctrl+O"},
    {"mnuFileImportDicom", "mnuFileImport", I, "&DICOM Image...", Hidden},
    {"mnuFileExport", "mnuFile", M, "&Export", Shown},
    {"mnuFileExportDicom", "mnuFileExport", I, "DICOM...", Shown},
    {"mnuFileExportEmail", "mnuFileExport", I, "E-Mail...", Shown},
    {"mnuEmpty5", "mnuFile", S, "", Hidden},
    {"mnuFileSource", "mnuFile", M, "Source", Hidden},
    {"mnuFileSourceOption_0", "mnuFileSource", I, "ICR Scanner", Hidden},
    {"mnuFileSourceOption_1", "mnuFileSource", I, "Varian Panel", Hidden},
    {"mnuFileSourceOption_2", "mnuFileSource", I, "Twain Interface", Hidden},
    {"mnuEmpty2", "mnuFile", S, "", Shown},
    {"mnuPrint", "mnuFile", I, "Print ...", Shown, nullptr, "Ctrl+P"},
    {"mnuEmpty", "mnuFile", S, "", Shown},
    {"mnuXRay", "mnuFile", I, "X-Ray ...", Shown},
    {"mnuFileSend", "mnuFile", I, "Send Image", Shown},
    {"mnuEmpty1", "mnuFile", S, "", Shown},
    {"mnuExit", "mnuFile", I, "E&xit", Shown, nullptr, "Ctrl+Q"},

    {"mnuImage", "", M, "&Image", Shown},
    {"mnuImageMarker", "mnuImage", M, "Insert Marker", Hidden},
    {"mnuImageMarkerL", "mnuImageMarker", I, "L", Hidden},
    {"mnuImageMarkerR", "mnuImageMarker", I, "R", Hidden},
    {"mnuImageFilter", "mnuImage", M, "Filter", Hidden},
    {"mnuImageFilterWeak", "mnuImageFilter", I, "Weak", Hidden},
    {"mnuImageFilterMedium", "mnuImageFilter", I, "Medium", Hidden},
    {"mnuImageFilterStrong", "mnuImageFilter", I, "Strong", Hidden},
    {"mnuTrenn0", "mnuImage", S, "", Hidden},
    {"mnuImageOrientation", "mnuImage", M, "Orientation", Shown},
    {"mnuHoriz", "mnuImageOrientation", I, "Flip Horizontal", Shown},
    {"mnuVert", "mnuImageOrientation", I, "Flip Vertical", Shown},
    {"mnuTrenn1", "mnuImageOrientation", S, "", Shown},
    {"mnuLeft", "mnuImageOrientation", I, "Rotate Left", Shown},
    {"mnuRight", "mnuImageOrientation", I, "Rotate Right", Shown},
    {"mnuZoom", "mnuImage", M, "Copy image with scale", Shown},
    {"mnuFit", "mnuZoom", I, "Fit on screen", Hidden},
    {"mnuZoom50", "mnuZoom", I, "50 mm", Shown},
    {"mnuZoom100", "mnuZoom", I, "100 mm", Shown},
    {"mnuZoom150", "mnuZoom", I, "150 mm", Shown},
    {"mnuZoom200", "mnuZoom", I, "200 mm", Shown},
    {"mnuZoomCustom", "mnuZoom", I, "Custom...", Shown},
    {"mnuInvert", "mnuImage", I, "Invert", Shown},
    {"mnuImageZoomIn", "mnuImage", I, "Zoom In", Shown, nullptr, "Ctrl++"},
    {"mnuImageZoomOut", "mnuImage", I, "Zoom Out", Shown, nullptr, "Ctrl+-"},
    {"mnuImageReset", "mnuImage", I, "Reset", Shown},
    {"mnuMFSep", "mnuImage", S, "", Shown},
    {"mnuPan", "mnuImage", I, "Pan", Shown, "tbImage_pan"},
    {"mnuMag", "mnuImage", I, "Magnify", Shown},
    {"mnuROI", "mnuImage", I, "Crop", Shown},
    {"mnuROIWL", "mnuImage", I, "ROI W/L", Shown},
    {"mnuEmpty4", "mnuImage", S, "", Shown},
    {"mnuImageRemove", "mnuImage", I, "Remove", Shown, nullptr, "Shift+Del"},

    {"mnuView", "", M, "&View", Shown},
    {"mnuViewLayout", "mnuView", M, "Image Layout", Shown},
    {"mnuViewLayout1", "mnuViewLayout", I, "1 Panel", Shown},
    {"mnuViewLayout2", "mnuViewLayout", I, "2 Panels", Shown},
    {"mnuViewLayout4", "mnuViewLayout", I, "4 Panels", Shown},
    {"mnuViewLayoutSep", "mnuView", S, "", Shown},
    {"mnuViewCleanUp", "mnuView", I, "CleanUp Wizard...", Shown},
    {"mnuViewRcvStatus", "mnuView", I, "DICOM.Store Status...", Hidden},
    {"mnuViewEditBodypart", "mnuView", I, "Edit Bodypart Properties...", Shown},
    {"mnuOptions", "mnuView", I, "Options...", Shown},
    {"mnuViewTrenn1", "mnuView", S, "", Hidden},
    {"mnuViewVarian", "mnuView", I, "Varian Module ...", Hidden},
    {"mnuViewTrenn2", "mnuView", S, "", Hidden},
    {"mnuWorklist", "mnuView", I, "Worklist...", Shown},
    {"mnuProcessingPreview", "mnuView", I, "Processing Preview...", Hidden, "ImgProcPreview"},

    {"mnuVarian", "", M, "V&arian", Hidden},
    {"mnuCalibration", "mnuVarian", I, "Offset Calibration...", Hidden},
    {"mnuVarianMode", "mnuVarian", M, "Select mode", Shown},
    {"mnuGainCalibration", "mnuVarian", I, "Gain Calibration ...", Hidden},
    {"mnuSelectFrameRate", "mnuVarian", I, "Select framerate for current mode...", Shown},

    {"mnuInfo", "", M, "?", Shown},
    {"mnuInfoAbout", "mnuInfo", I, "About...", Hidden},
    {"mnuEmpty3", "mnuInfo", S, "", Hidden},
    {"mnuHelp", "mnuInfo", I, "Help", Hidden},

    {"PreviewPopup", nullptr, M, "", Shown},
    {"PreviewPopupCheck", "PreviewPopup", I, "Check all", Shown},
    {"PreviewPopupCheckOriginals", "PreviewPopup", I, "Check originals", Shown},
    {"PreviewPopupUncheck", "PreviewPopup", I, "Uncheck all", Shown},
    {"PreviewPopupSep", "PreviewPopup", S, "", Shown},
    {"PreviewPopupDelete", "PreviewPopup", I, "Remove Selected", Shown},
    {"PreviewPopupDeleteChecked", "PreviewPopup", I, "Remove Checked", Shown},
    {"PopDB", nullptr, M, "", Shown},
    {"PopDBSet", "PopDB", I, "Set as patient data", Shown},
    {"PopDBImages", "PopDB", I, "Open image list", Shown},
};
}  // namespace

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MainMenu"));
    for (const MenuEntry& e : Entries) {
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        // Every row is listed, pop-ups and separators too; loadCaptions skips those with nothing
        // to caption.
        order_.append(name);
        // Such rows load their text under the other control's name, e.g. mnuFileNew under
        // "cmdNewStudy".
        if (e.captionKey)
            captionKeys_.insert(name, QString::fromLatin1(e.captionKey));
        QAction* action = nullptr;
        // A nullptr parent marks a pop-up. It gets a QMenu owned by the bar but no action, so
        // entry() returns nullptr for it, and only menu() or the two public fields reach it.
        if (!e.parent) {
            // A pop-up: a menu of its own that its owner shows at the mouse.
            auto* popup = new QMenu(this);
            popup->setObjectName(name);
            // Registered before its item rows so that their parent lookup finds it; a pop-up not
            // named PreviewPopup lands in PopDB.
            menus_.insert(name, popup);
            (name == QLatin1String("PreviewPopup") ? PreviewPopup : PopDB) = popup;
            continue;
        }
        // An unknown name, "" among them, gives nullptr, which makes a Menu row a top-level title
        // of the bar.
        QMenu* parentMenu = menus_.value(QString::fromLatin1(e.parent), nullptr);
        QWidget* owner = parentMenu ? static_cast<QWidget*>(parentMenu) : this;
        if (e.kind == Kind::Menu) {
            auto* sub = new QMenu(caption, owner);
            sub->setObjectName(name);
            menus_.insert(name, sub);
            // addMenu returns the title action. It is stored in entries_ under the same name as
            // the QMenu in menus_, so the visibility and shortcut below apply to the title.
            action = parentMenu ? parentMenu->addMenu(sub) : addMenu(sub);
        } else if (e.kind == Kind::Separator) {
            // Separators and items dereference parentMenu, so their parent must be a Menu row
            // listed above them.
            action = parentMenu->addSeparator();
        } else {
            action = new QAction(caption, owner);
            parentMenu->addAction(action);
        }
        action->setObjectName(name);
        // Hiding a submenu's title hides everything below it; e.g. mnuFileSource is Hidden, so its
        // three options never show whatever their own flag.
        action->setVisible(e.visible);
        // Portable text reads the key names the same in every locale; "Ctrl++" is Ctrl with the
        // plus key.
        if (e.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut), QKeySequence::PortableText));
        entries_.insert(name, action);
    }
    // Runs after all rows exist because it reads their final visibility. For example, "?" is
    // Shown, but its About, separator and Help rows are all Hidden, so its title is hidden.
    hideEmptyMenus();

    helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setObjectName(QStringLiteral("mnuHelpKey"));
    helpKey->setContext(Qt::WindowShortcut);
    // The help action is looked up at each press; mnuHelp is a table row, so entry() finds it
    // although the row and its menu title are hidden.
    connect(helpKey, &QShortcut::activated, this, [this] { entry(QStringLiteral("mnuHelp"))->trigger(); });
}

// Only the bar's own titles are checked, not nested submenus, and a title hidden by its row stays
// hidden. A visible submenu title counts as shown even when its own menu is empty.
void MainMenuBar::hideEmptyMenus()
{
    // A title that would open an empty list is left out.
    for (QAction* title : actions()) {
        QMenu* m = title->menu();
        if (!m || !title->isVisible())
            continue;
        bool anyShown = false;
        for (QAction* a : m->actions())
            anyShown = anyShown || (a->isVisible() && !a->isSeparator());
        title->setVisible(anyShown);
    }
}

// Requests captions in table order; pop-ups (no action) and separators are skipped. Each row asks
// under its caption key when it has one, else under its own name.
void MainMenuBar::loadCaptions(CaptionLoader& captions)
{
    for (const QString& name : order_) {
        QAction* action = entries_.value(name, nullptr);
        if (!action || action->isSeparator())
            continue;
        captions.component(captionKeys_.value(name, name), [action](const QString& text) { action->setText(text); });
    }
    // Runs once every caption request is made, so the marks are worked out from the texts the
    // actions hold at that point.
    assignMnemonics();
}

// The bar's titles form one group, and each menu in menus_ (nested submenus and pop-ups included)
// forms another. A key is kept unique only within its group, so one letter may mark entries of
// different menus, and hash order does not matter.
void MainMenuBar::assignMnemonics()
{
    MnemonicAssigner::apply(this);
    for (QMenu* m : std::as_const(menus_))
        MnemonicAssigner::apply(m);
}

}  // namespace station
