/*
 * Builds the print dialog: a film preview on the left, and on the right the printer list, that
 * printer's read-only settings, two label options and Print and Close. Choosing a printer reads
 * its entry from the printer store, shows it and records it as last used. One FilmImage made from
 * the shown image feeds both the preview and, on Print, FilmPicture::compose, whose result goes
 * into a PrintJob together with the printer entry, the local AE title and the timeouts. The job's
 * printed or failed signal ends in finishPrint, which lifts the busy state that print set; until
 * then Close, Escape and closing the window are refused.
 */
#include "output/widgets/PrintDialogForm.h"

#include "core/CaptionLoader.h"
#include "core/ErrorGuard.h"
#include "output/widgets/FilmPicture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace station {

PrintDialogForm::PrintDialogForm(LanguageTexts& texts, const MessageCache& messages, const Logger& logger,
                                 const Settings& settings, const SettingsStore& store, QString applicationTitle,
                                 const ToolkitImage& shownImage, QString imageComment, QWidget* parent)
    : QDialog(parent), messages_(messages), logger_(logger), settings_(settings), printers_(store),
      title_(std::move(applicationTitle)), comment_(std::move(imageComment))
{
    setObjectName(QStringLiteral("PrintDialogForm"));
    setWindowTitle(QStringLiteral("Print"));
    setModal(true);
    // The dialog takes the owner's icon only when there is an owner; without one it keeps the
    // default icon.
    if (parent)
        setWindowIcon(parent->windowIcon());

    filmViewer = new DicomViewer(this);
    filmViewer->setObjectName(QStringLiteral("PrintViewer"));
    filmViewer->setMinimumSize(360, 360);

    auto* controlPanel = new QWidget(this);
    controlPanel->setObjectName(QStringLiteral("picControl"));
    controlPanel->setFixedWidth(300);
    auto* selectPrinterLabel = new QLabel(QStringLiteral("Select printer:"), controlPanel);
    selectPrinterLabel->setObjectName(QStringLiteral("lblSelectPrinter"));
    printerCombo = new QComboBox(controlPanel);
    printerCombo->setObjectName(QStringLiteral("cboPrinter"));
    selectPrinterLabel->setBuddy(printerCombo);

    auto* settingsFrame = new QGroupBox(QStringLiteral("Settings"), controlPanel);
    settingsFrame->setObjectName(QStringLiteral("frmSettings"));
    auto* settingsForm = new QFormLayout(settingsFrame);
    // Each settings row is a read-only edit with a named label in the group's form layout;
    // loadCaptions later finds these labels among the group's children and captions them by their
    // object names.
    auto field = [&](const char* name, const char* labelName, const char* labelText) {
        auto* edit = new QLineEdit(settingsFrame);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        auto* label = new QLabel(QString::fromLatin1(labelText), settingsFrame);
        label->setObjectName(QString::fromLatin1(labelName));
        settingsForm->addRow(label, edit);
        return edit;
    };
    addressEdit = field("txtIP", "lblPrinterIP", "IP address:");
    portEdit = field("txtPort", "lblPrinterPort", "Port:");
    calledAeEdit = field("txtAET", "lblPrinterAET", "AE title:");
    filmSizeEdit = field("txtFilmSize", "lblFilmSize", "Film size:");
    bitDepthEdit = field("txtBit", "lblBit", "Bit depth:");
    magnificationEdit = field("txtMagnification", "lblMagnification", "Magnification:");

    printLabelsCheck = new QCheckBox(QStringLiteral("Print Labels"), controlPanel);
    printLabelsCheck->setObjectName(QStringLiteral("chkPrintLabels"));
    printLabelsCheck->setChecked(true);
    imageCommentCheck = new QCheckBox(QStringLiteral("Print Image Comment"), controlPanel);
    imageCommentCheck->setObjectName(QStringLiteral("chkImgCom"));
    statusLabel = new QLabel(controlPanel);
    statusLabel->setObjectName(QStringLiteral("lblPrintStatus"));
    statusLabel->setWordWrap(true);
    printButton = new QPushButton(QStringLiteral("Print"), controlPanel);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    printButton->setDefault(true);
    closeButton = new QPushButton(QStringLiteral("Close"), controlPanel);
    closeButton->setObjectName(QStringLiteral("cmdClose"));

    auto* panelLayout = new QVBoxLayout(controlPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(selectPrinterLabel);
    panelLayout->addWidget(printerCombo);
    panelLayout->addWidget(settingsFrame);
    panelLayout->addWidget(printLabelsCheck);
    panelLayout->addWidget(imageCommentCheck);
    panelLayout->addStretch(1);
    panelLayout->addWidget(statusLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    panelLayout->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(filmViewer, 1);
    layout->addWidget(controlPanel);
    resize(900, 640);

    // Captions are loaded only after every named widget exists, because each one is looked up by
    // its object name.
    loadCaptions(texts, settingsFrame, selectPrinterLabel);

    // The printers in list order; the one used last, else the first.
    for (const QString& name : printers_.names())
        printerCombo->addItem(name);
    // findText gives -1 when the last-used name is not in the list, and that falls back to the
    // first row below.
    const int last = printerCombo->findText(printers_.lastUsed());
    // Connected before any index is set, so that the first selection already fills the fields.
    connect(printerCombo, &QComboBox::currentIndexChanged, this, &PrintDialogForm::choosePrinter);
    if (printerCombo->count() > 0) {
        // Adding the first item already made index 0 current, so setting 0 again would emit
        // nothing; passing through -1 makes the next call a real change, and choosePrinter runs
        // even when the target is row 0.
        printerCombo->setCurrentIndex(-1);
        printerCombo->setCurrentIndex(last < 0 ? 0 : last);
    }
    // With no printers configured, Print stays disabled; setBusy keeps this rule.
    printButton->setEnabled(printerCombo->count() > 0);

    // The comment box is unticked at this point, so the film starts without the image comment; the
    // label font comes from the settings.
    film_ = std::make_unique<FilmImage>(shownImage, FilmImage::LabelFont::from(settings_),
                                        imageCommentCheck->isChecked(), comment_, logger_);
    ErrorGuard guard(logger_, QString::fromLatin1(FilmImage::Source));
    guard.step([&] { filmViewer->addImage(film_->image()); });

    // Both options change the one FilmImage the viewer shows and then repaint it, so the preview
    // and the picture composed from that same image at print time agree.
    connect(printLabelsCheck, &QCheckBox::toggled, this, [this](bool on) {
        film_->setLabelsVisible(on);
        refreshPreview();
    });
    connect(imageCommentCheck, &QCheckBox::toggled, this, [this](bool on) {
        film_->showComment(on, comment_);
        refreshPreview();
    });
    connect(printButton, &QPushButton::clicked, this, &PrintDialogForm::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Success arrives as number 0 with an empty text, which is the value finishPrint treats as a
    // printed film.
    connect(&job_, &PrintJob::printed, this, [this] { finishPrint(0, QString()); });
    connect(&job_, &PrintJob::failed, this, &PrintDialogForm::finishPrint);
}

PrintDialogForm::~PrintDialogForm() = default;

// Captions are set by object name: the window title, the two buttons and two checks, the group
// title and every label inside the settings group; the printer label goes through title() instead.
void PrintDialogForm::loadCaptions(LanguageTexts& texts, QGroupBox* settingsFrame, QLabel* selectPrinterLabel)
{
    ErrorGuard guard(logger_, QString::fromLatin1(FilmImage::Source));
    CaptionLoader captions(texts);
    captions.component(objectName(), [this](const QString& text) { setWindowTitle(text); });
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{printButton, closeButton, printLabelsCheck,
                                                                            imageCommentCheck})
        captions.component(button->objectName(), [button](const QString& text) { button->setText(text); });
    captions.component(settingsFrame->objectName(), [settingsFrame](const QString& text) { settingsFrame->setTitle(text); });
    for (QLabel* label : settingsFrame->findChildren<QLabel*>())
        captions.component(label->objectName(), [label](const QString& text) { label->setText(text); });
    captions.title(selectPrinterLabel->objectName(),
                   [selectPrinterLabel](const QString& text) { selectPrinterLabel->setText(text); });
    captions.logFirstFailure(guard);
}

void PrintDialogForm::choosePrinter(int index)
{
    if (index < 0)
        return;
    // The combo text is the key into the printer store; film size, bit depth and magnification are
    // shown as the entry's texts.
    const PrinterEntry entry = printers_.read(printerCombo->itemText(index));
    addressEdit->setText(entry.ip);
    portEdit->setText(entry.port);
    calledAeEdit->setText(entry.aeTitle);
    filmSizeEdit->setText(entry.filmSizeText());
    bitDepthEdit->setText(entry.bitDepthText());
    magnificationEdit->setText(entry.magnificationText());
    // Storing the name as last used makes the next dialog open on this printer.
    printers_.setLastUsed(entry.name);
}

void PrintDialogForm::refreshPreview()
{
    // The viewer holds the film image itself; its labels changed in place.
    filmViewer->redisplay();
}

ToolkitImage PrintDialogForm::filmPicture() const { return FilmPicture::compose(film_->image()); }

// Qt stacks override cursors, so each setBusy(true) needs exactly one setBusy(false); print and
// finishPrint pair them on every path.
void PrintDialogForm::setBusy(bool busy)
{
    printButton->setEnabled(!busy && printerCombo->count() > 0);
    closeButton->setEnabled(!busy);
    printerCombo->setEnabled(!busy);
    printLabelsCheck->setEnabled(!busy);
    imageCommentCheck->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void PrintDialogForm::print()
{
    // A second click while a job runs, or a click with no printer selected, does nothing.
    if (job_.isRunning() || printerCombo->currentIndex() < 0)
        return;
    statusLabel->clear();
    // The entry is read afresh from the store for each print, not taken from the read-only fields.
    PrinterEntry entry = printers_.read(printerCombo->currentText());
    // The field shows the film size as it is sent, without blanks ("8INx10IN").
    filmSizeEdit->setText(PrinterEntry::filmSizeField(entry.filmSizeText()));
    // Busy is set before the film is built, because building it can throw; the catch below ends
    // through finishPrint, which clears busy again.
    setBusy(true);
    PrintJob::Film film;
    try {
        // filmPicture composes from the film's current labels and comment, so the ticks at the
        // moment of Print decide what is printed.
        film = PrintJob::Film::forPrinter(entry, settings_.LocalAET, NetworkTimeouts::fromSettings(settings_),
                                          film_->filmOrientation(), filmPicture());
    } catch (...) {
        // An exception of any type is turned into a number and a description and reported like a
        // failed job.
        const auto [number, description] = ErrorGuard::describe(std::current_exception());
        finishPrint(number, description);
        return;
    }
    // The job runs on its own; its printed or failed signal later calls finishPrint.
    job_.start(film);
}

void PrintDialogForm::finishPrint(int number, const QString& description)
{
    setBusy(false);
    // Number 0 means success: the status label gets message 11 and printed is emitted, with
    // nothing logged.
    if (number == 0) {
        statusLabel->setText(messages_.text(11));
        emit printed();
        return;
    }
    logger_.logError(number, description, QString::fromLatin1(PrintSource));
    // The text is the number, then the description; for example, number 5 with "timeout" shows
    // "#5: timeout". The box is modal, so printFailed is emitted only after it is closed.
    QMessageBox::critical(this, title_, QLatin1Char('#') + QString::number(number) + QStringLiteral(": ") + description);
    emit printFailed(number, description);
}

void PrintDialogForm::closeEvent(QCloseEvent* event)
{
    // The film is on its way; the timeouts end the wait.
    if (job_.isRunning()) {
        // Closing is refused while the job runs, so the dialog and the job member it owns stay
        // alive until the job ends.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void PrintDialogForm::reject()
{
    // Escape and the Close button both reach reject; while the job runs, they do nothing.
    if (!job_.isRunning())
        QDialog::reject();
}

}  // namespace station
