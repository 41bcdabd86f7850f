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
    DeleteTimer.setInterval(100);
    DeleteTimer.setSingleShot(true);
    connect(&DeleteTimer, &QTimer::timeout, this, &CleanUpForm::DeleteTimer_Timer);
    connect(cmdRun, &QPushButton::clicked, this, &CleanUpForm::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &CleanUpForm::cmdCancel_Click);

    connect(&run_, &CleanupRun::counted, this, [this](int images) {
        if (images == 0) {
            status("Status0", true);
            return;
        }
        vbprog->setRange(0, images);
        vbprog->setValue(0);
        status("Status3", true, images);
    });
    connect(&run_, &CleanupRun::progressed, this, [this](int images) { vbprog->setValue(std::min(images, vbprog->maximum())); });
    connect(&run_, &CleanupRun::imagesDeleted, this, [this](int images) { status("Status2", false, images); });
    connect(&run_, &CleanupRun::deletingPatientsWithoutImages, this, [this] { status("Status4", false); });
    connect(&run_, &CleanupRun::selectionFailed, this, [this] { status("Status6", false); });
    connect(&run_, &CleanupRun::finished, this, [this] {
        status("Status5", false);
        cmdRun->setEnabled(true);
        if (ctx_.settings.AutoDelete == 1)
            accept();
    });
}

void CleanUpForm::buildControls()
{
    lblCommand = new QLabel(QStringLiteral("Command"), this);
    lblCommand->setObjectName(QStringLiteral("lblCommand"));
    cboCommand = new QComboBox(this);
    cboCommand->setObjectName(QStringLiteral("cboCommand"));
    cboAction = new QComboBox(this);
    cboAction->setObjectName(QStringLiteral("cboAction"));
    TypingBlocker::install(cboCommand);
    TypingBlocker::install(cboAction);
    lblStatus = new QLabel(QStringLiteral("Status:"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    txtStatus = new QPlainTextEdit(this);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtStatus->setReadOnly(true);
    vbprog = new QProgressBar(this);
    vbprog->setObjectName(QStringLiteral("vbprog"));
    vbprog->setValue(0);
    cmdRun = new QPushButton(QStringLiteral("Run"), this);
    cmdRun->setObjectName(QStringLiteral("cmdRun"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    auto* command = new QGridLayout;
    command->addWidget(lblCommand, 0, 0);
    command->addWidget(cboCommand, 0, 1);
    command->addWidget(cboAction, 1, 1);
    command->setColumnStretch(1, 1);
    layout->addLayout(command);
    layout->addWidget(lblStatus);
    layout->addWidget(txtStatus, 1);
    layout->addWidget(vbprog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRun);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    resize(480, 320);
}

void CleanUpForm::Form_Load()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("CleanUpForm Form_Load"));
    {
        CaptionLoader captions(ctx_.texts);
        captions.component(objectName(), [this](const QString& t) { setWindowTitle(t); });
        for (QPushButton* b : {cmdRun, cmdCancel})
            captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
        for (QLabel* l : {lblStatus, lblCommand})
            captions.title(l->objectName(), [l](const QString& t) { l->setText(t); });
        const QString days = QString::number(7 * int(ctx_.settings.StudyDelete));
        const char* const defaults[] = {"Delete images older than %days days", "Delete archived images",
                                        "Delete images not archived", "Delete all images"};
        for (int i = 0; i < 4; ++i) {
            QString text = captions.componentText(QStringLiteral("cboAction.%1").arg(i + 1));
            if (text.isEmpty())
                text = QString::fromLatin1(defaults[i]);
            cboAction->addItem(text.replace(QStringLiteral("%days"), days));
        }
        QString command = captions.componentText(QStringLiteral("cboCommand.1"));
        cboCommand->addItem(command.isEmpty() ? QStringLiteral("Delete") : command);
        captions.logFirstFailure(guard);
    }
    cboAction->setCurrentIndex(0);
    cboCommand->setCurrentIndex(0);
    if (opening_ == Opening::Automatic) {
        prepare(CleanupRule::OlderThanRetention);
        cmdRun->setEnabled(false);
        DeleteTimer.start();
    }
}

void CleanUpForm::prepare(CleanupRule rule)
{
    rule_ = rule;
    cutoff_ = CleanupRun::cutoffFor(today(), ctx_.settings.StudyDelete);
}

void CleanUpForm::cmdRun_Click()
{
    cmdRun->setEnabled(false);
    prepare(static_cast<CleanupRule>(std::max(0, cboAction->currentIndex())));
    DeleteTimer.start();
}

void CleanUpForm::DeleteTimer_Timer()
{
    DeleteTimer.stop();
    run_.start(rule_, cutoff_, ctx_.settings.DontKeepPatient == 1);
}

void CleanUpForm::cmdCancel_Click()
{
    if (run_.isRunning())
        run_.cancel();
    else
        QDialog::reject();
}

void CleanUpForm::reject()
{
    // Escape and the close box act as Cancel: a run stops, it is not abandoned.
    cmdCancel_Click();
}

void CleanUpForm::closeEvent(QCloseEvent* event)
{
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
    text.replace(QStringLiteral("%ImageCount"), QString::number(imageCount));
    if (replace)
        txtStatus->setPlainText(text);
    else
        txtStatus->appendPlainText(text);
}

}  // namespace station
