/*
 * Builds the nine-button touch panel and steps the window or the scroll of the viewer's current
 * image. A press applies one step through TouchWindowPad, stores the view state, redisplays and
 * starts repeat_. Each timeout steps the same image, held in target_, a growing number of times.
 * This goes on until stopRepeating runs on release, on close or on the imagesLeaving signal. While
 * a button is held the image renders at quality 1, and stopRepeating sets it back to 3 and 4.
 * Form_Load sets the captions and the place once per showing, and closeEvent writes the place back
 * in twips and clears loaded_.
 */
#include "viewing/widgets/WLForm.h"

#include "core/ErrorGuard.h"
#include "core/IniFile.h"
#include "viewing/OverlaySlots.h"
#include "viewing/TouchWindowPad.h"
#include "viewing/widgets/ViewerTools.h"

#include <QCloseEvent>
#include <QGridLayout>

namespace station {

// Static, so every panel shares it; open() sets it before each showing.
int WLForm::mode = WLForm::WindowMode;

namespace {

// Section of the ini file that holds both xpos and ypos.
const QString kSection = QStringLiteral("wlform");
// Design captions; the language database may give others.
const char* const kArrows[9] = {"\u2196", "\u25B2", "\u2197", "\u25C0", "Auto", "\u25B6", "\u2199", "\u25BC", "\u2198"};

}  // namespace

WLForm::WLForm(StationContext& context, ViewerTools& tools, QWidget* owner, QWidget* viewer, QWidget* commentBox)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), ctx_(context), tools_(tools), viewer_(viewer),
      commentBox_(commentBox)
{
    setObjectName(QStringLiteral("WLForm"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kArrows[i]), this);
        button->setObjectName(QStringLiteral("cmdTouchSetWL_%1").arg(i));
        button->setMinimumSize(64, 64);
        // Buttons never take keyboard focus.
        button->setFocusPolicy(Qt::NoFocus);
        // The lambda carries the button's grid index (row i / 3, column i % 3) into press().
        connect(button, &QPushButton::pressed, this, [this, i] { press(i); });
        connect(button, &QPushButton::released, this, &WLForm::stopRepeating);
        grid->addWidget(button, i / 3, i % 3);
        cmdTouchSetWL[i] = button;
    }
    setWindowOpacity(Opacity);
    // The precise timer keeps the 50 ms repeat interval close to its value.
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(&repeat_, &QTimer::timeout, this, &WLForm::repeat);
    // A new image on screen ends the hold: the old one is saved as it is.
    connect(&tools_, &ViewerTools::imagesLeaving, this, &WLForm::stopRepeating);
}

WLForm::~WLForm() = default;

// Examples: repetition 20 returns 1, 21 returns 2, 41 returns 4, and anything above 60 returns 8.
// Zero or negative input returns 1.
int WLForm::stepsForRepetition(int repetition)
{
    // About a second at each speed: 20, 40, 80, then 160 grey values (or pixels) per repetition.
    if (repetition <= 20)
        return 1;
    if (repetition <= 40)
        return 2;
    if (repetition <= 60)
        return 4;
    return 8;
}

void WLForm::Form_Load()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("WLForm Form_Load"));
    guard.step([&] {
        if (!ctx_.texts)
            return;
        LanguageTexts::Batch batch(*ctx_.texts);
        for (int i = 0; i < 9; ++i) {
            // An empty text from the language database keeps the design caption.
            const QString text = ctx_.texts->ComponentText(cmdTouchSetWL[i]->objectName());
            if (!text.isEmpty())
                cmdTouchSetWL[i]->setText(text);
        }
    });
    // Sized before placing, so width() and height() in the default position below match the final
    // captions.
    adjustSize();
    const IniFile ini(iniPath(ctx_.AppFolder));
    bool xOk = false, yOk = false;
    // A missing or non-numeric value leaves xOk false. Each coordinate falls back to its default
    // on its own.
    const int x = ini.read(kSection, QStringLiteral("xpos"), QString()).trimmed().toInt(&xOk);
    const int y = ini.read(kSection, QStringLiteral("ypos"), QString()).trimmed().toInt(&yOk);
    // Without a stored place: the lower right corner of the viewer, above the comment box.
    const QRect shown = viewer_ ? QRect(viewer_->mapToGlobal(QPoint(0, 0)), viewer_->size()) : QRect();
    const int comment = commentBox_ ? commentBox_->height() : 0;
    // Stored 3000 twips gives 200 px. Default example: viewer left 100, width 800, panel width 200
    // gives 100 + 800 - 200 - 3 = 697, since 50 / 15 is 3 in integer division.
    const int left = xOk ? x / TwipsPerPixel : shown.left() + shown.width() - width() - 50 / TwipsPerPixel;
    // Default example: viewer top 50, height 600, panel height 210, comment box 40 gives 50 + 600
    // - 210 - 40 = 400.
    const int top = yOk ? y / TwipsPerPixel : shown.top() + shown.height() - height() - comment;
    move(left, top);
    // Until closeEvent clears this, open() skips reloading captions and place.
    loaded_ = true;
}

void WLForm::open(int newMode, const QString& caption)
{
    // Any value other than PanMode becomes WindowMode.
    mode = newMode == PanMode ? PanMode : WindowMode;
    if (!loaded_)
        Form_Load();
    setWindowTitle(caption);
    setWindowOpacity(Opacity);
    show();
    raise();
}

void WLForm::closeEvent(QCloseEvent* event)
{
    // Ends a hold first, so the held image gets its render quality back before the panel goes.
    stopRepeating();
    IniFile ini(iniPath(ctx_.AppFolder));
    // Pixels become twips: x = 200 is stored as 3000.
    ini.write(kSection, QStringLiteral("xpos"), QString::number(x() * TwipsPerPixel));
    ini.write(kSection, QStringLiteral("ypos"), QString::number(y() * TwipsPerPixel));
    // The next open() loads captions and place again.
    loaded_ = false;
    event->accept();
}

void WLForm::press(int index)
{
    // The centre button acts once and never starts the repeat timer.
    if (index == TouchWindowPad::CentreButton) {
        centre();
        return;
    }
    // Ends any earlier hold, restoring that image's render quality before this one is lowered.
    stopRepeating();
    ToolkitImage image = tools_.CurrentImage();
    if (!image.hasPixels())
        return;
    if (mode == PanMode)
        tools_.freezeFit(image);
    ToolkitDisplay& d = image.display();
    // Quality stays low for the whole hold; stopRepeating restores 3 and 4.
    d.renderQuality = 1;
    d.renderQualitySecond = 1;
    // Repeats step this image, not whatever CurrentImage returns later.
    target_ = image;
    heldButton_ = index;
    // A fresh hold starts again at one step per repetition.
    repetitions_ = 0;
    const auto padMode = mode == PanMode ? TouchWindowPad::PanMode : TouchWindowPad::WindowMode;
    TouchWindowPad::applyStep(image.display(), index, padMode);
    if (padMode == TouchWindowPad::WindowMode)
        OverlaySlots::rewriteWindowLabel(image);
    tools_.storeViewState(image);
    tools_.redisplay();
    // The first repeat comes after 300 ms; repeat() then switches the interval to 50 ms.
    repeat_.start(FirstRepeatDelayMs);
}

void WLForm::repeat()
{
    // The image left the viewer: nothing on screen would follow the steps.
    if (!target_ || tools_.panelOf(*target_).isEmpty()) {
        stopRepeating();
        return;
    }
    // The new interval applies to the following timeouts of the running timer.
    repeat_.setInterval(RepeatIntervalMs);
    ToolkitImage image = *target_;
    const auto padMode = mode == PanMode ? TouchWindowPad::PanMode : TouchWindowPad::WindowMode;
    // Pre-increment makes the first repetition number 1.
    const int steps = stepsForRepetition(++repetitions_);
    for (int i = 0; i < steps; ++i)
        TouchWindowPad::applyStep(image.display(), heldButton_, padMode);
    if (padMode == TouchWindowPad::WindowMode)
        OverlaySlots::rewriteWindowLabel(image);
    tools_.storeViewState(image);
    tools_.redisplay();
}

void WLForm::stopRepeating()
{
    repeat_.stop();
    // -1 marks that no button is held.
    heldButton_ = -1;
    // With nothing held, for example on close or imagesLeaving without a press, there is nothing
    // to restore and no redisplay.
    if (!target_)
        return;
    ToolkitDisplay& d = target_->display();
    d.renderQuality = 3;
    d.renderQualitySecond = 4;
    // Cleared after restoring, so a second stopRepeating call does nothing.
    target_.reset();
    tools_.redisplay();
}

void WLForm::centre()
{
    ToolkitImage image = tools_.CurrentImage();
    if (!image.hasPixels())
        return;
    if (mode == PanMode) {
        tools_.freezeFit(image);
        const QRect panel = tools_.panelOf(image);
        // The scroll comes from the panel size, the zoom and the displayed image size.
        const QPoint scroll = TouchWindowPad::centredScroll(panel.size(), image.display().zoom,
                                                           QSize(image.displayedWidth(), image.displayedHeight()));
        image.display().scrollX = scroll.x();
        image.display().scrollY = scroll.y();
    }
    // The default window and the label rewrite happen in both modes.
    image.applyDefaultWindow();
    OverlaySlots::rewriteWindowLabel(image);
    tools_.storeViewState(image);
    tools_.redisplay();
}

}  // namespace station
