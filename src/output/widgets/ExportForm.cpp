/*
 * Builds the e-mail export dialog in code and, on Send, has MailExportJob convert the images at
 * the chosen JPEG quality, pack them and prepare the mail folder, with the progress bar following.
 * The quality combo and the slider mirror each other: a preset moves the slider, and moving the
 * slider picks a preset, while a flag and a signal blocker keep the two from feeding back. Send
 * always closes the dialog; preparedFolder() is set only when the job reports the mail ready.
 */
#include "output/widgets/ExportForm.h"

#include "core/CaptionLoader.h"
#include "output/ExportQuality.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace station {

ExportForm::ExportForm(LanguageTexts& texts, const MessageCache& messages, const Logger& logger,
                       QString applicationTitle, QString exportFolder, QStringList imagePaths, QWidget* parent)
    : QDialog(parent), messages_(messages), logger_(logger), title_(std::move(applicationTitle)), imagePaths_(std::move(imagePaths)),
      job_(logger, std::move(exportFolder))
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Send E-Mail"));
    setModal(true);

    subjectEdit = new QLineEdit(this);
    subjectEdit->setObjectName(QStringLiteral("txtSubject"));
    messageEdit = new QPlainTextEdit(this);
    messageEdit->setObjectName(QStringLiteral("txtBody"));
    messageEdit->setTabChangesFocus(true);
    qualityCombo = new QComboBox(this);
    qualityCombo->setObjectName(QStringLiteral("cboQuality"));
    qualitySlider = new QSlider(Qt::Horizontal, this);
    qualitySlider->setObjectName(QStringLiteral("Slider1"));
    qualitySlider->setRange(ExportQuality::SliderMinimum, ExportQuality::SliderMaximum);
    qualitySlider->setPageStep(1);
    qualitySlider->setTickPosition(QSlider::TicksBelow);
    qualitySlider->setTickInterval(1);
    smallFileLabel = new QLabel(QStringLiteral("Small File"), this);
    smallFileLabel->setObjectName(QStringLiteral("lblSmallFile"));
    bigFileLabel = new QLabel(QStringLiteral("Big File"), this);
    bigFileLabel->setObjectName(QStringLiteral("lblBigFile"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("pbExport"));
    // The maximum is at least 1, so an empty image list still gives a real range instead of 0..0,
    // which QProgressBar shows as a busy bar.
    progressBar->setRange(0, std::max<int>(1, int(imagePaths_.size())));
    progressBar->setValue(0);
    sendButton = new QPushButton(QStringLiteral("Send"), this);
    sendButton->setObjectName(QStringLiteral("cmdSend"));
    sendButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto* subjectLabel = new QLabel(QStringLiteral("Subject:"), this);
    subjectLabel->setObjectName(QStringLiteral("lblSubject"));
    subjectLabel->setBuddy(subjectEdit);
    auto* messageLabel = new QLabel(QStringLiteral("Message:"), this);
    messageLabel->setObjectName(QStringLiteral("lblBody"));
    messageLabel->setBuddy(messageEdit);
    auto* qualityLabel = new QLabel(QStringLiteral("Image quality:"), this);
    qualityLabel->setObjectName(QStringLiteral("lblQuality"));
    qualityLabel->setBuddy(qualityCombo);

    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(smallFileLabel);
    sliderRow->addWidget(qualitySlider, 1);
    sliderRow->addWidget(bigFileLabel);
    auto* form = new QFormLayout;
    form->addRow(subjectLabel, subjectEdit);
    form->addRow(messageLabel, messageEdit);
    form->addRow(qualityLabel, qualityCombo);
    // The slider row has no caption of its own and sits under the quality combo.
    form->addRow(QString(), sliderRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progressBar, 1);
    buttons->addWidget(sendButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    resize(480, 360);

    // The combo is filled here, before selectPreset() is connected, so the automatic selection of
    // its first item moves no slider.
    loadCaptions(texts);
    connect(qualityCombo, &QComboBox::currentIndexChanged, this, &ExportForm::selectPreset);
    connect(qualitySlider, &QSlider::valueChanged, this, &ExportForm::followSlider);
    // Excluding user input keeps clicks and keys from being handled in the middle of the send.
    connect(&job_, &MailExportJob::progressChanged, this, [this](int done, int) {
        progressBar->setValue(done);
        // The window repaints between the pictures.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    connect(sendButton, &QPushButton::clicked, this, &ExportForm::send);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    qualityCombo->setCurrentIndex(ExportQuality::DefaultPreset);
}

void ExportForm::loadCaptions(LanguageTexts& texts)
{
    ErrorGuard guard(logger_, QStringLiteral("ExportForm Form_Load"));
    CaptionLoader captions(texts);
    captions.component(QStringLiteral("ExportForm"), [this](const QString& text) { setWindowTitle(text); });
    // Every named label and every button gets its caption from its object name; labels without an
    // object name keep their text.
    for (QWidget* control : findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(control);
        auto* button = qobject_cast<QPushButton*>(control);
        if (label && !control->objectName().isEmpty())
            captions.component(control->objectName(), [label](const QString& text) { label->setText(text); });
        else if (button)
            captions.component(control->objectName(), [button](const QString& text) { button->setText(text); });
    }
    for (const auto& preset : ExportQuality::presets()) {
        // Without a text, the item shows the part of the key after its first dot.
        const QString key = QString::fromLatin1(preset.textKey);
        const QString text = captions.componentText(key);
        // Without the language database the entry keeps its design name ("Maximal").
        qualityCombo->addItem(text.isEmpty() ? key.section(QLatin1Char('.'), 1) : text);
    }
    captions.logFirstFailure(guard);
}

void ExportForm::selectPreset(int preset)
{
    // An index of -1, as a cleared combo reports, and any index past the presets are ignored.
    if (preset < 0 || preset >= ExportQuality::PresetCount)
        return;
    const int position = ExportQuality::presets()[preset].sliderPosition;
    // An equal value would emit no valueChanged, so the flag is not touched.
    if (qualitySlider->value() == position)
        return;
    // The flag tells followSlider() that this move came from a preset, so the combo keeps the
    // preset just chosen instead of one derived back from the slider.
    presetMovesSlider_ = true;
    qualitySlider->setValue(position);
    presetMovesSlider_ = false;
}

void ExportForm::followSlider(int position)
{
    if (presetMovesSlider_)
        return;
    const int preset = ExportQuality::presetForSlider(position, qualityCombo->currentIndex());
    // The blocker keeps the index change from reaching selectPreset() and moving the slider again.
    const QSignalBlocker quiet(qualityCombo);
    qualityCombo->setCurrentIndex(preset);
}

void ExportForm::showCritical(const QString& text) { QMessageBox::critical(this, title_, text); }

void ExportForm::send()
{
    // The send runs on this thread; the disabled buttons and the wait cursor hold until it
    // returns, and progress reaches the window only through processEvents().
    sendButton->setEnabled(false);
    cancelButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The quality comes from the slider position, not the combo, so a position set by hand between
    // presets is used as it is.
    const auto result = job_.send(imagePaths_, ExportQuality::jpegQuality(qualitySlider->value()), subjectEdit->text(),
                                  messageEdit->toPlainText());
    QApplication::restoreOverrideCursor();
    // Each failed outcome has its own message; a Packed result whose mail is not ready also shows
    // message 50.
    switch (result.zip) {
    case MailExportJob::ZipOutcome::Failed:
        showCritical(zipFailedText());
        break;
    case MailExportJob::ZipOutcome::Unexpected:
        showCritical(zipUnexpectedText());
        break;
    case MailExportJob::ZipOutcome::NothingPacked:
        // No image could be read: there is nothing to mail.
        showCritical(messages_.text(50));
        break;
    case MailExportJob::ZipOutcome::Packed:
        if (!result.mailReady)
            showCritical(messages_.text(50));
        break;
    }
    // preparedFolder_ stays empty unless the mail is ready, and ExportCommands::ExportEmail()
    // tests exactly that before starting the mail program.
    if (result.mailReady)
        preparedFolder_ = result.folder;
    // The dialog is accepted even after a failure; callers tell success from preparedFolder(), not
    // from the result of exec().
    accept();
}

}  // namespace station
