/*
 * The clean-up dialog owns a StoredImageRemoval and a CleanupRun that uses it, and turns the run's
 * signals into status lines and progress. A run starts in two steps: prepare records the rule and
 * the cutoff date, then the single-shot deleteTimer calls runPrepared, which starts run_ outside
 * the click handler. Cancel, Escape and the close box cancel a running run and close the dialog
 * only when no run is going. load fills captions and rule texts, and on an automatic opening it
 * starts the age rule itself.
 */
#include "database/widgets/CleanUpForm.h"

#include "core/CaptionLoader.h"
#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/Settings.h"
#include "core/widgets/TypingBlocker.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace station {

// removal_ is declared before run_, so it is fully constructed when run_ is given a reference to
// it.
CleanUpForm::CleanUpForm(DatabaseWindowContext& context, Opening opening, QWidget* owner)
    : QDialog(owner),
      ctx_(context),
      opening_(opening),
      removal_(context.database, context.appFolder, context.settings.ImageStore),
      run_(context.database, removal_, context.logger)
{
    setObjectName(QStringLiteral("CleanUpForm"));
    setWindowTitle(QStringLiteral("CleanUp Wizard"));
    setModal(true);
    buildControls();
    // 100 ms after Run or load, the timeout calls runPrepared once.
    deleteTimer.setInterval(100);
    deleteTimer.setSingleShot(true);
    connect(&deleteTimer, &QTimer::timeout, this, &CleanUpForm::runPrepared);
    connect(runButton, &QPushButton::clicked, this, &CleanUpForm::runSelectedRule);
    connect(cancelButton, &QPushButton::clicked, this, &CleanUpForm::cancelOrClose);

    connect(&run_, &CleanupRun::counted, this, [this](int images) {
        // No images for the rule: Status0 replaces the status text and the progress bar keeps its
        // range.
        if (images == 0) {
            status("Status0", true);
            return;
        }
        progressBar->setRange(0, images);
        progressBar->setValue(0);
        status("Status3", true, images);
    });
    // Clamped to the counted total: with range 0..50, a report of 53 shows 50.
    connect(&run_, &CleanupRun::progressed, this, [this](int images) { progressBar->setValue(std::min(images, progressBar->maximum())); });
    connect(&run_, &CleanupRun::imagesDeleted, this, [this](int images) { status("Status2", false, images); });
    connect(&run_, &CleanupRun::deletingPatientsWithoutImages, this, [this] { status("Status4", false); });
    connect(&run_, &CleanupRun::selectionFailed, this, [this] { status("Status6", false); });
    // Every run end re-enables Run; with AutoDelete 1 the dialog closes through accept, which
    // skips the cancel path in reject.
    connect(&run_, &CleanupRun::finished, this, [this] {
        status("Status5", false);
        runButton->setEnabled(true);
        if (ctx_.settings.AutoDelete == 1)
            accept();
    });
}

void CleanUpForm::buildControls()
{
    commandLabel = new QLabel(QStringLiteral("Command"), this);
    commandLabel->setObjectName(QStringLiteral("lblCommand"));
    commandBox = new QComboBox(this);
    commandBox->setObjectName(QStringLiteral("cboCommand"));
    ruleBox = new QComboBox(this);
    ruleBox->setObjectName(QStringLiteral("cboAction"));
    TypingBlocker::install(commandBox);
    TypingBlocker::install(ruleBox);
    statusLabel = new QLabel(QStringLiteral("Status:"), this);
    statusLabel->setObjectName(QStringLiteral("lblStatus"));
    statusBox = new QPlainTextEdit(this);
    statusBox->setObjectName(QStringLiteral("txtStatus"));
    statusBox->setReadOnly(true);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("vbprog"));
    progressBar->setValue(0);
    runButton = new QPushButton(QStringLiteral("Run"), this);
    runButton->setObjectName(QStringLiteral("cmdRun"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    auto* command = new QGridLayout;
    command->addWidget(commandLabel, 0, 0);
    command->addWidget(commandBox, 0, 1);
    command->addWidget(ruleBox, 1, 1);
    command->setColumnStretch(1, 1);
    layout->addLayout(command);
    layout->addWidget(statusLabel);
    layout->addWidget(statusBox, 1);
    layout->addWidget(progressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(runButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    resize(480, 320);
}

void CleanUpForm::load()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("CleanUpForm Form_Load"));
    {
        CaptionLoader captions(ctx_.texts);
        captions.component(objectName(), [this](const QString& t) { setWindowTitle(t); });
        for (QPushButton* b : {runButton, cancelButton})
            captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
        for (QLabel* l : {statusLabel, commandLabel})
            captions.title(l->objectName(), [l](const QString& t) { l->setText(t); });
        const QString days = QString::number(7 * int(ctx_.settings.StudyDelete));
        const char* const defaults[] = {"Delete images older than %days days", "Delete archived images",
                                        "Delete images not archived", "Delete all images"};
        // runSelectedRule casts the combo index straight to CleanupRule, so these four items must
        // stay in the enum's order; a missing caption falls back to the English text.
        for (int i = 0; i < 4; ++i) {
            QString text = captions.componentText(QStringLiteral("cboAction.%1").arg(i + 1));
            if (text.isEmpty())
                text = QString::fromLatin1(defaults[i]);
            ruleBox->addItem(text.replace(QStringLiteral("%days"), days));
        }
        QString command = captions.componentText(QStringLiteral("cboCommand.1"));
        commandBox->addItem(command.isEmpty() ? QStringLiteral("Delete") : command);
        captions.logFirstFailure(guard);
    }
    ruleBox->setCurrentIndex(0);
    commandBox->setCurrentIndex(0);
    // load runs before exec, so the automatic run begins once the modal loop processes the timer;
    // Run stays off until finished.
    if (opening_ == Opening::Automatic) {
        prepare(CleanupRule::OlderThanRetention);
        runButton->setEnabled(false);
        deleteTimer.start();
    }
}

void CleanUpForm::prepare(CleanupRule rule)
{
    rule_ = rule;
    // The cutoff is worked out for every rule from today() and StudyDelete, and is kept for
    // runPrepared.
    cutoff_ = CleanupRun::cutoffFor(today(), ctx_.settings.StudyDelete);
}

void CleanUpForm::runSelectedRule()
{
    runButton->setEnabled(false);
    // currentIndex is -1 when the box has no current item; max maps that to the first rule.
    prepare(static_cast<CleanupRule>(std::max(0, ruleBox->currentIndex())));
    deleteTimer.start();
}

void CleanUpForm::runPrepared()
{
    // Stopping covers a direct call to runPrepared with a timeout still pending, which would
    // otherwise start the run a second time.
    deleteTimer.stop();
    // The third argument is true only when DontKeepPatient is exactly 1.
    run_.start(rule_, cutoff_, ctx_.settings.DontKeepPatient == 1);
}

void CleanUpForm::cancelOrClose()
{
    if (run_.isRunning())
        run_.cancel();
    else
        QDialog::reject();
}

void CleanUpForm::reject()
{
    // Escape and the close box act as Cancel: a run stops, it is not abandoned.
    cancelOrClose();
}

void CleanUpForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the close keeps the window open while the run stops between images.
    if (run_.isRunning()) {
        run_.cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CleanUpForm::status(const char* key, bool replace, int imageCount)
{
    QString text;
    {
        LanguageTexts::Batch batch(ctx_.texts);
        text = ctx_.texts.TitleText(QString::fromLatin1(key));
    }
    // Callers that pass no count get 0 put in for %ImageCount.
    text.replace(QStringLiteral("%ImageCount"), QString::number(imageCount));
    if (replace)
        statusBox->setPlainText(text);
    else
        statusBox->appendPlainText(text);
}

}  // namespace station
