/*
 * A modal dialog with three result viewers and their Apply buttons, indexed 0 to 2 by strength.
 * showEvent starts generation through a zero-interval single-shot timer. EnhancementPreview then
 * reports each finished strength through resultReady, which fills that column's viewer and enables
 * its button. Apply hands that result on and emits applied with the returned file. The window's
 * place is read when the dialog is built and written in done, converted between pixels and twips.
 */
#include "viewing/widgets/ImgProcPreview.h"

#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/WindowPlacement.h"

#include <QGridLayout>
#include <QMessageBox>

namespace station {

namespace {
// Stored placements are in twips. For example, a stored Left of 1500 puts the window at 100
// pixels.
constexpr int kTwipsPerPixel = 15;
const QString kPlacement = QStringLiteral("ImageProcessingForm");
const char* const kApplyCaptions[3] = {"Apply soft", "Apply medium", "Apply strong"};
}  // namespace

ImgProcPreview::ImgProcPreview(const Logger& logger, const SettingsStore& store, const Settings& settings,
                               const StationFolders& folders, LanguageTexts* texts, const MessageCache& messages,
                               const QString& applicationTitle, const ToolkitImage& current, const QString& bodypart,
                               const QStringList& captions, QWidget* owner)
    : QDialog(owner), logger_(logger), store_(store), messages_(messages), applicationTitle_(applicationTitle),
      current_(current), bodypart_(bodypart), captions_(captions), preview_(logger, settings, folders)
{
    setObjectName(QStringLiteral("ImgProcPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    // Index i is both the column and the strength that showResult and apply use.
    for (int i = 0; i < 3; ++i) {
        resultViewers[i] = new DicomViewer(this);
        resultViewers[i]->setObjectName(QStringLiteral("DicomViewer1_%1").arg(i));
        resultViewers[i]->setMinimumSize(300, 360);
        grid->addWidget(resultViewers[i], 0, i);
        applyButtons[i] = new QPushButton(QString::fromLatin1(kApplyCaptions[i]), this);
        applyButtons[i]->setObjectName(QStringLiteral("cmdApply_%1").arg(i));
        // Stays disabled until showResult delivers this strength.
        applyButtons[i]->setEnabled(false);
        grid->addWidget(applyButtons[i], 1, i);
        // i is captured by value, so each button applies its own strength.
        connect(applyButtons[i], &QPushButton::clicked, this, [this, i] { apply(i); });
    }
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("lblStatus"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setRange(0, 100);
    grid->addWidget(statusLabel, 2, 0, 1, 2);
    grid->addWidget(progressBar, 2, 2);

    showWarning = [this](const QString& text) { QMessageBox::warning(this, applicationTitle_, text); };
    connect(&preview_, &EnhancementPreview::resultReady, this, &ImgProcPreview::showResult);
    connect(&preview_, &EnhancementPreview::resultFailed, this,
            [this](int, const QString& message) { statusLabel->setText(message); });
    connect(&preview_, &EnhancementPreview::progressChanged, progressBar, &QProgressBar::setValue);
    // The bar ends at 100 however the progress steps went.
    connect(&preview_, &EnhancementPreview::finished, this, [this] { progressBar->setValue(100); });

    generationTimer_.setSingleShot(true);
    // With a zero interval, generate runs from the event loop after showEvent returns, so the
    // window is drawn before the work starts.
    generationTimer_.setInterval(0);
    connect(&generationTimer_, &QTimer::timeout, this, &ImgProcPreview::generate);
    loadCaptionsAndPlacement(texts);
}

ImgProcPreview::~ImgProcPreview() = default;

void ImgProcPreview::loadCaptionsAndPlacement(LanguageTexts* texts)
{
    ErrorGuard guard(logger_, QStringLiteral("ImgProcPreview Form_Load"));
    // Translating the captions and restoring the placement are separate steps of the guard, which
    // reports failures under the form-load name.
    guard.step([&] {
        if (!texts)
            return;
        LanguageTexts::Batch batch(*texts);
        const QString title = texts->ComponentText(objectName());
        if (!title.isEmpty())
            setWindowTitle(title);
        for (QPushButton* button : applyButtons) {
            const QString text = texts->ComponentText(button->objectName());
            if (!text.isEmpty())
                button->setText(text);
        }
    });
    guard.step([&] {
        const WindowPlacement placement = WindowPlacement::LoadWindowPlacement(store_, logger_, kPlacement);
        // Without a stored size the dialog keeps the place and size Qt gives it.
        if (placement.hasSize()) {
            move(placement.Left / kTwipsPerPixel, placement.Top / kTwipsPerPixel);
            resize(placement.Width / kTwipsPerPixel, placement.Height / kTwipsPerPixel);
        }
    });
}

void ImgProcPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once per opening, after the window is on the screen.
    if (!preview_.isRunning() && !preview_.result(0).hasPixels() && !generationTimer_.isActive())
        generationTimer_.start();
}

void ImgProcPreview::generate()
{
    switch (preview_.generate(current_, bodypart_, captions_)) {
    // A missing RAW file shows message 55 in the status label and in a warning box, and no
    // progress is shown.
    case EnhancementPreview::Start::RawFileMissing:
        statusLabel->setText(messages_.text(55));
        showWarning(messages_.text(55));
        break;
    case EnhancementPreview::Start::NoImage:
    case EnhancementPreview::Start::Busy:
        break;
    case EnhancementPreview::Start::Started:
        // Progress starts again from 0 for each run that actually starts.
        progressBar->setValue(0);
        break;
    }
}

void ImgProcPreview::showResult(int strength)
{
    // strength indexes the arrays directly, so it must be 0, 1 or 2.
    DicomViewer* viewer = resultViewers[strength];
    // Clearing first means a result delivered again replaces the shown image instead of adding a
    // second one.
    viewer->clearImages();
    ToolkitImage image = preview_.result(strength);
    // Fitting to the window shows the whole result inside a 300 × 360-pixel-or-larger panel.
    image.display().fitToWindow = true;
    viewer->addImage(image);
    viewer->refresh();
    applyButtons[strength]->setEnabled(true);
}

void ImgProcPreview::apply(int strength)
{
    // Disabling first keeps a second click from applying the same result twice while this one
    // runs.
    applyButtons[strength]->setEnabled(false);
    ErrorGuard guard(logger_, QStringLiteral("ImgProcPreview cmdApply_Click"));
    QString file;
    // step reports whether the lambda finished. On success the button stays disabled and reads OK;
    // on failure it is enabled again so the user can retry.
    if (guard.step([&] { file = preview_.apply(strength); })) {
        applyButtons[strength]->setText(QStringLiteral("OK"));
        emit applied(file);
    } else {
        applyButtons[strength]->setEnabled(true);
    }
}

void ImgProcPreview::done(int result)
{
    // Pixels are converted back to twips. For example, x 100 is stored as 1500.
    WindowPlacement::SaveWindowPlacement(store_, kPlacement, x() * kTwipsPerPixel, y() * kTwipsPerPixel,
                                         width() * kTwipsPerPixel, height() * kTwipsPerPixel);
    QDialog::done(result);
}

}  // namespace station
