/*
 * Builds a modal dialog with a label and a 0 to 100 progress bar, loads its title and label text
 * through CaptionLoader, and closes itself on the first timer tick after it is shown.
 * InitalizeSettings stores the job's files and image size for callers to read back, and publishes
 * this dialog's bar through a static QPointer so other code can reach it with
 * publishedProgressBar.
 */
#include "ui/ProgressForm.h"

#include "ui/CaptionLoader.h"

#include <QVBoxLayout>

namespace station {

ProgressForm::ProgressForm(StationContext& context, QWidget* parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Processing ..."));
    setModal(true);
    lblImageEnhancement = new QLabel(QStringLiteral("Image Enhancement Filter"), this);
    lblImageEnhancement->setObjectName(QStringLiteral("lblImageEnhancement"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblImageEnhancement);
    layout->addWidget(ProgressBar1);

    // The timer only runs once showEvent starts it, so no tick can fire before the dialog is
    // visible.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &ProgressForm::Timer1_Timer);

    ErrorGuard guard(ctx_.logger, QStringLiteral("ProgressForm Form_Load"));
    CaptionLoader captions(*ctx_.texts);
    // Each caption lookup runs under the guard above; logFirstFailure passes the outcome to that
    // guard.
    captions.component(objectName(), [this](const QString& text) { setWindowTitle(text); });
    QLabel* label = lblImageEnhancement;
    captions.title(label->objectName(), [label](const QString& text) { label->setText(text); });
    captions.logFirstFailure(guard);
}

ProgressForm::~ProgressForm() = default;

void ProgressForm::InitalizeSettings(const QString& sourceFile, const QString& destinationFile, qint32 width,
                                     qint32 height, const QString& parameterFile)
{
    sourceFile_ = sourceFile;
    destinationFile_ = destinationFile;
    width_ = width;
    height_ = height;
    parameterFile_ = parameterFile;
    // published_ is a QPointer, so it turns to nullptr once this bar is destroyed. A later call on
    // another dialog replaces it.
    published_ = ProgressBar1;
}

void ProgressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Starting here rather than in the constructor means the 100 ms count begins only once the
    // window is shown, for example by exec().
    Timer1.start();
}

void ProgressForm::Timer1_Timer()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("Image Processing"));
    // Stopping first keeps a second tick from calling done() again on the same dialog.
    guard.step([&] { Timer1.stop(); });
    // The window goes whatever happened in the tick: its caller waits for it.
    done(QDialog::Accepted);
}

}  // namespace station
