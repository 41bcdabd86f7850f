/*
 * Builds the touch panel with five parts: a three-column grid of pictogram buttons from
 * MainButtons; a hidden row of filter buttons that the Filter button opens; a bold current-filter
 * label; a body-part list with up and down buttons; and a view-position selector. Every button
 * made through add is recorded by object name. loadCaptions then uses captionKey to give each
 * button the words of a matching toolbar button or control. The five buttons named in ToolButtons
 * are tracked, so highlightTool can colour the active one.
 */
#include "ui/TouchPanel.h"

#include "ui/StationIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <span>

namespace station {

namespace {
// name is both the object name and the key that captionKey searches for; imageKey selects the icon
// file and caption is the text shown until captions load.
struct TouchButton {
    const char* name;
    const char* imageKey;
    const char* caption;
    const char* captionKey;  // the toolbar button or control whose words the button shows
};

// In panel order, three to a row.
constexpr TouchButton MainButtons[] = {
    {"cmdTouchEmergency", "notfall", "Emergency", "tbGeneral_notfall"},
    {"cmdTouchWkl", "worklist", "Worklist", "tbGeneral_worklist"},
    {"cmdTouchNewPat", "newpatient", "New Patient", "cmdNewPatient"},
    {"cmdTouchXRay", "xray", "x-ray", "tbXRay_xray"},
    {"cmdTouchSend", "send", "Send image(s)", "tbXRay_send"},
    {"cmdTouchExit", "shutdown", "Exit", "tbGeneral_exit"},
    {"cmdTouchRCCW", "left", "Rotate CCW", "tbImage_left"},
    {"cmdTouchRCW", "right", "Rotate CW", "tbImage_right"},
    {"cmdTouchReset", "reset", "Reset", "tbImage_reset"},
    {"cmdTouchZoomIn", "zoomin", "Zoom IN", "tbImage_zoomin"},
    {"cmdTouchZoomOut", "zoomout", "Zoom OUT", "tbImage_zoomout"},
    {"cmdTouchFlipHori", "fliph", "Flip Horiz.", "tbImage_fliph"},
    {"cmdTouchFlipVert", "flipv", "Flip Vert.", "tbImage_flipv"},
    {"cmdTouchCrop", "cut", "Crop", "tbImage_roi"},
    {"cmdTouchROIWL", "roiwl", "ROI W/L", "tbImage_roiwl"},
    {"cmdTouchMagnify", "mag", "Magnify", "tbImage_magnify"},
    {"cmdTouchPan", "pan", "Pan", "cmdTouchPan"},
    {"cmdTouchWL", "wl", "Width/Level", "cmdTouchWL"},
    {"cmdTouchFilter", "filter", "Filter", "cmdTouchFilter"},
    {"cmdTouchEditSettings", "presets", "Presets", "cmdTouchEditSettings"},
    {"cmdTouchCalibrate", "cali", "Calibrate", "tbXRay_calibrate"},
};
// These are placed in one row inside picFilter. The first three take their words from the panel
// buttons cmdImgEnhancement_0 to _2.
constexpr TouchButton FilterButtons[] = {
    {"cmdTouchFilterSoft", "filtersoft", "Soft", "cmdImgEnhancement_0"},
    {"cmdTouchFilterMedium", "filtermedium", "Medium", "cmdImgEnhancement_1"},
    {"cmdTouchFilterStrong", "filterstrong", "Strong", "cmdImgEnhancement_2"},
    {"cmdTouchFilterOK", "apply", "OK", "cmdTouchFilterOK"},
};
// The captions are empty because these buttons show only their arrows.
constexpr TouchButton ListButtons[] = {
    {"cmdListUp", "up", "", "cmdListUp"},
    {"cmdListDown", "down", "", "cmdListDown"},
};
// Each name must match a button made from MainButtons, since they are fetched from the created
// buttons by name.
constexpr const char* ToolButtons[] = {"cmdTouchCrop", "cmdTouchROIWL", "cmdTouchMagnify", "cmdTouchPan", "cmdTouchWL"};
constexpr int Columns = 3;
}  // namespace

TouchPanel::TouchPanel(StationContext& context, const QString& appFolder, QWidget* parent)
    : QWidget(parent), appFolder_(appFolder)
{
    setObjectName(QStringLiteral("picTouch"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    int index = 0;
    for (const TouchButton& b : MainButtons) {
        // The row and column come from the running index. For example, entry 7 (cmdTouchRCW) goes
        // to row 2, column 1, and the 21 entries fill seven rows.
        grid->addWidget(add(b.name, b.imageKey, b.caption, this), index / Columns, index % Columns);
        ++index;
    }
    // Equal stretch gives every column the same share of the width.
    for (int c = 0; c < Columns; ++c)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);

    picFilter = new QWidget(this);
    picFilter->setObjectName(QStringLiteral("picFilter"));
    auto* filters = new QHBoxLayout(picFilter);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(3);
    for (const TouchButton& b : FilterButtons)
        filters->addWidget(add(b.name, b.imageKey, b.caption, picFilter));
    // The row stays hidden until the Filter button is toggled on.
    picFilter->hide();
    layout->addWidget(picFilter);
    // The filter button stays pressed while its panel is open.
    PictogramButton* filter = button(QStringLiteral("cmdTouchFilter"));
    filter->setCheckable(true);
    // toggled drives visibility directly, so unchecking the button hides the row again.
    connect(filter, &QPushButton::toggled, picFilter, &QWidget::setVisible);

    for (const char* name : ToolButtons) {
        QPushButton* tool = button(QString::fromLatin1(name));
        tools_.append(tool);
        // tool is captured by value, so each connection highlights its own button.
        connect(tool, &QPushButton::clicked, this, [this, tool] { highlightTool(tool); });
    }

    lblCurFilter = new QLabel(this);
    lblCurFilter->setObjectName(QStringLiteral("lblCurFilter"));
    QFont bold = lblCurFilter->font();
    bold.setBold(true);
    // The font is 1.25 times the default size; for example, 8 pt becomes 10 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    lblCurFilter->setFont(bold);
    layout->addWidget(lblCurFilter);

    auto* bodyparts = new QHBoxLayout;
    lstBodypart = new QListWidget(this);
    lstBodypart->setObjectName(QStringLiteral("lstBodypart"));
    QFont large = lstBodypart->font();
    large.setPointSizeF(large.pointSizeF() * 1.25);
    lstBodypart->setFont(large);
    lstBodypart->setSelectionMode(QAbstractItemView::SingleSelection);
    // Leaves room for at least four lines of the enlarged font.
    lstBodypart->setMinimumHeight(4 * QFontMetrics(large).lineSpacing());
    bodyparts->addWidget(lstBodypart, 1);
    auto* scroll = new QVBoxLayout;
    cmdListUp = add(ListButtons[0].name, ListButtons[0].imageKey, ListButtons[0].caption, this);
    cmdListDown = add(ListButtons[1].name, ListButtons[1].imageKey, ListButtons[1].caption, this);
    for (PictogramButton* b : {cmdListUp, cmdListDown}) {
        // The captions are cleared here, and loadCaptions never sets text on these two buttons.
        b->setText(QString());
        // The buttons are as wide as the icon plus 16 pixels, fixed horizontally and stretching
        // vertically beside the list.
        b->setMinimumWidth(IconEdge + 16);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        scroll->addWidget(b);
    }
    bodyparts->addLayout(scroll);
    layout->addLayout(bodyparts, 1);

    picViewPos = new ViewPositionSelector(context, this);
    layout->addWidget(picViewPos);
}

PictogramButton* TouchPanel::add(const char* name, const char* imageKey, const char* caption, QWidget* parent)
{
    auto* b = new PictogramButton(QString::fromLatin1(name), QString::fromUtf8(caption),
                                  StationIcons::icon(appFolder_, QString::fromLatin1(imageKey)), IconEdge, parent);
    b->setFocusPolicy(Qt::NoFocus);  // touch: no focus frames
    // loadCaptions walks this collection to caption every button made here.
    buttons_.insert(b->objectName(), b);
    return b;
}

QString TouchPanel::captionKey(const QString& buttonName)
{
    // Searches the three tables in turn and returns the first match; a name found in none gives an
    // empty key.
    for (std::span<const TouchButton> table : {std::span<const TouchButton>(MainButtons),
                                               std::span<const TouchButton>(FilterButtons),
                                               std::span<const TouchButton>(ListButtons)}) {
        for (const TouchButton& b : table) {
            if (buttonName == QLatin1String(b.name))
                return QString::fromLatin1(b.captionKey);
        }
    }
    return {};
}

void TouchPanel::highlightTool(QPushButton* tool)
{
    // A button that is not a tool is ignored. nullptr passes this check and clears every
    // highlight, since no tool equals it.
    if (tool && !tools_.contains(tool))
        return;
    highlighted_ = tool;
    for (QPushButton* b : tools_) {
        QPalette pal = b->palette();
        // Tools that are not selected get the panel's own Button colour back, which undoes any
        // earlier highlight.
        pal.setColor(QPalette::Button, b == tool ? HighlightColour : palette().color(QPalette::Button));
        b->setPalette(pal);
    }
}

void TouchPanel::loadCaptions(CaptionLoader& captions)
{
    for (PictogramButton* b : buttons_) {
        // Each button is looked up by the captionKey of its name; for example, cmdTouchSend shows
        // the words of tbXRay_send.
        captions.component(captionKey(b->objectName()), [b](const QString& text) {
            // The list's scroll buttons show only their arrows.
            if (b->objectName() != QLatin1String("cmdListUp") && b->objectName() != QLatin1String("cmdListDown"))
                b->setText(text);
            // The tooltip is set for every button, the arrow buttons included.
            b->setToolTip(text);
        });
    }
    // The view-position selector loads its own captions from the same loader.
    picViewPos->loadCaptions(captions);
}

}  // namespace station
