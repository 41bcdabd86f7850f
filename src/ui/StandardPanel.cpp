/*
 * Builds a command panel of four group boxes stacked top to bottom, each holding a CommandToolbar
 * filled from a constant button table. The X-ray frame also holds the body-part combo, two preset
 * buttons, three enhancement buttons and a preview button. Every control gets an object name, and
 * buttons get icons found by image key under the application folder. loadCaptions later replaces
 * frame titles, button texts and label texts by object name from a CaptionLoader, and empties the
 * body-part combo.
 */
#include "ui/StandardPanel.h"

#include "ui/StationIcons.h"
#include "ui/TypingBlocker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace station {

namespace {
using B = CommandToolbar::Button;
// Each table is added to its toolbar in the order written here, through CommandToolbar::addButton.
constexpr B GeneralButtons[] = {{"notfall", "notfall", "Emergency"}, {"worklist", "worklist", "Worklist"},
                                {"exit", "shutdown", "Exit"}};
constexpr B XRayButtons[] = {{"xray", "xray", "X-Ray"}, {"calibrate", "cali", "Calibrate"}, {"send", "send", "Send"}};
constexpr B LayoutButtons[]
    = {{"disp1", "one", "1 Panel"}, {"disp2", "two", "2 Panels"}, {"disp4", "four", "4 Panels"}};
constexpr B ImageButtons[] = {
    {"left", "left", "Rot. acw"},  {"right", "right", "Rot. cw"},     {"zoomin", "zoomin", "Zoom In"},
    {"fliph", "fliph", "Flip Hor."}, {"flipv", "flipv", "Flip Ver."},  {"zoomout", "zoomout", "Zoom Out"},
    {"pan", "pan", "Pan"},         {"roi", "cut", "Crop"},            {"magnify", "mag", "Magnify"},
    {"roiwl", "roiwl", "Roi w/l"}, {"invert", "invert", "Invert"},    {"reset", "reset", "Reset"},
    {"print", "print", "Print"},
};
// Passed to each CommandToolbar as its column count.
constexpr int ToolbarColumns = 3;

// Taking the array by reference keeps N known at compile time, so every table is added in full
// without a separate count.
template <size_t N>
CommandToolbar* toolbar(const QString& name, const QString& appFolder, const B (&buttons)[N], QWidget* parent)
{
    auto* bar = new CommandToolbar(name, appFolder, ToolbarColumns, parent);
    for (const B& b : buttons)
        bar->addButton(b);
    return bar;
}

// The object name given here is the key loadCaptions uses to look up the frame's title.
QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}
}  // namespace

StandardPanel::StandardPanel(const QString& appFolder, QWidget* parent) : QWidget(parent), appFolder_(appFolder)
{
    setObjectName(QStringLiteral("picDefault"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    frmGeneral = frame(QStringLiteral("frmGeneral"), QStringLiteral("General"), this);
    tbGeneral = toolbar(QStringLiteral("tbGeneral"), appFolder, GeneralButtons, frmGeneral);
    (new QVBoxLayout(frmGeneral))->addWidget(tbGeneral);

    frmXRay = frame(QStringLiteral("frmXRay"), QStringLiteral("X-Ray"), this);
    tbXRay = toolbar(QStringLiteral("tbXRay"), appFolder, XRayButtons, frmXRay);
    lblBodypart = new QLabel(QStringLiteral("Bodypart:"), frmXRay);
    lblBodypart->setObjectName(QStringLiteral("lblBodypart"));
    cmbBodypart = new QComboBox(frmXRay);
    cmbBodypart->setObjectName(QStringLiteral("cmbBodypart"));
    cmbBodypart->setEditable(false);
    TypingBlocker::install(cmbBodypart);
    lblBodypart->setBuddy(cmbBodypart);
    cmdApply = textButton(QStringLiteral("cmdApply"), QStringLiteral("Apply"), QStringLiteral("apply"), frmXRay);
    cmdEditSettings = textButton(QStringLiteral("cmdEditSettings"), QStringLiteral("Edit..."),
                                 QStringLiteral("presets"), frmXRay);
    lblImageEnhancement = new QLabel(QStringLiteral("Image Enhancement:"), frmXRay);
    lblImageEnhancement->setObjectName(QStringLiteral("lblImageEnhancement"));
    // Each level pairs a caption with an image key. Button i is named cmdImgEnhancement_i; for
    // example, cmdImgEnhancement_2 is Strong with icon filterstrong.
    const char* levels[3][2] = {{"Soft", "filtersoft"}, {"Medium", "filtermedium"}, {"Strong", "filterstrong"}};
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("cmdImgEnhancement_%1").arg(i);
        const QString caption = QString::fromLatin1(levels[i][0]);
        cmdImgEnhancement[i] = textButton(name, caption, QString::fromLatin1(levels[i][1]), frmXRay);
    }
    cmdFilterPreview = textButton(QStringLiteral("cmdFilterPreview"), QStringLiteral("Preview"),
                                  QStringLiteral("preview"), frmXRay);

    auto* xray = new QVBoxLayout(frmXRay);
    xray->addWidget(tbXRay);
    xray->addWidget(lblBodypart);
    xray->addWidget(cmbBodypart);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(cmdApply);
    presetRow->addWidget(cmdEditSettings);
    xray->addLayout(presetRow);
    xray->addWidget(lblImageEnhancement);
    auto* enhancement = new QGridLayout;
    // The three level buttons fill row 0, one per column.
    for (int i = 0; i < 3; ++i)
        enhancement->addWidget(cmdImgEnhancement[i], 0, i);
    // Preview spans all three columns of row 1, under the level buttons.
    enhancement->addWidget(cmdFilterPreview, 1, 0, 1, 3);
    xray->addLayout(enhancement);

    frmLayout = frame(QStringLiteral("frmLayout"), QStringLiteral("Image Layout"), this);
    tbLayout = toolbar(QStringLiteral("tbLayout"), appFolder, LayoutButtons, frmLayout);
    (new QVBoxLayout(frmLayout))->addWidget(tbLayout);

    frmImage = frame(QStringLiteral("frmImage"), QStringLiteral("Image Tools"), this);
    tbImage = toolbar(QStringLiteral("tbImage"), appFolder, ImageButtons, frmImage);
    (new QVBoxLayout(frmImage))->addWidget(tbImage);

    // The frames are stacked in this order; the trailing stretch keeps them packed at the top.
    for (QGroupBox* box : {frmGeneral, frmXRay, frmLayout, frmImage})
        layout->addWidget(box);
    layout->addStretch(1);
}

QPushButton* StandardPanel::textButton(const QString& name, const QString& caption, const QString& imageKey,
                                       QWidget* parent)
{
    // A missing icon file gives an empty icon, so the button shows only its caption; icons are
    // drawn at 20x20.
    auto* button = new QPushButton(StationIcons::icon(appFolder_, imageKey), caption, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(20, 20));
    return button;
}

void StandardPanel::loadCaptions(CaptionLoader& captions)
{
    for (QGroupBox* box : {frmGeneral, frmXRay, frmLayout, frmImage})
        captions.component(box->objectName(), [box](const QString& text) { box->setTitle(text); });
    // Each toolbar loads its own button captions from the same loader.
    for (CommandToolbar* bar : {tbGeneral, tbLayout, tbXRay, tbImage})
        bar->loadCaptions(captions);
    for (QPushButton* button :
         {cmdApply, cmdEditSettings, cmdImgEnhancement[0], cmdImgEnhancement[1], cmdImgEnhancement[2]})
        captions.component(button->objectName(), [button](const QString& text) { button->setText(text); });
    // The preview button's caption is looked up under ImgProcPreview, not under its object name
    // cmdFilterPreview.
    captions.component(QStringLiteral("ImgProcPreview"),
                       [this](const QString& text) { cmdFilterPreview->setText(text); });
    // Labels are looked up with captions.title rather than captions.component.
    for (QLabel* label : {lblBodypart, lblImageEnhancement})
        captions.title(label->objectName(), [label](const QString& text) { label->setText(text); });
    cmbBodypart->clear();  // the body-part list fills it
}

}  // namespace station
