/*
 * Ties the scanner source's signals to its windows. Offered device options open one settings form,
 * or refresh it if it is already open. That form's Scan and Cancel continue or cancel the scan,
 * and a finished or cancelled scan closes it. A failure closes the form and shows a critical box,
 * except while selectSource has the selection window up.
 */
#include "acquisition/widgets/ScannerDialogs.h"

#include "acquisition/widgets/SourceSelectForm.h"

namespace station {

ScannerDialogs::ScannerDialogs(ScannerSource& scanner, LanguageTexts& texts, const Logger& logger, ErrorReporter& reporter,
                               QWidget* owner)
    : QObject(owner), scanner_(scanner), texts_(texts), logger_(logger), reporter_(reporter), owner_(owner)
{
    connect(&scanner_, &ScannerSource::deviceOptionsOffered, this, &ScannerDialogs::offerOptions);
    connect(&scanner_, &ScannerSource::scanFinished, this, &ScannerDialogs::closeOptions);
    connect(&scanner_, &ScannerSource::scanCancelled, this, &ScannerDialogs::closeOptions);
    connect(&scanner_, &ScannerSource::failed, this, &ScannerDialogs::showFailure);
}

// Closing here also cuts the form's connections to the scanner before either object goes.
ScannerDialogs::~ScannerDialogs() { closeOptions(); }

bool ScannerDialogs::selectSource()
{
    if (scanner_.busy())
        return false;
    SourceSelectForm form(scanner_, texts_, logger_, owner_);
    // selecting_ is true only while the selection form's own loop runs; showFailure stays quiet
    // for that span.
    selecting_ = true;
    const bool chosen = form.exec() == QDialog::Accepted;
    selecting_ = false;
    return chosen;
}

void ScannerDialogs::offerOptions(const QList<ScannerOption>& options)
{
    // The form deletes itself on close, and the QPointer then reads null, so the next offer builds
    // a new form.
    if (!optionsForm_) {
        optionsForm_ = new ScannerOptionsForm(texts_, logger_, owner_);
        optionsForm_->setAttribute(Qt::WA_DeleteOnClose);
        connect(optionsForm_, &ScannerOptionsForm::optionChanged, &scanner_, &ScannerSource::setDeviceOption);
        connect(optionsForm_, &QDialog::accepted, &scanner_, &ScannerSource::continueScan);
        connect(optionsForm_, &QDialog::rejected, &scanner_, &ScannerSource::cancelScan);
        optionsForm_->showOptions(options);
        // Window-modal without a loop of its own: the scan's answers arrive
        // through the main window's event loop.
        optionsForm_->open();
        return;
    }
    // An open form only refreshes its fields.
    optionsForm_->showOptions(options);
}

void ScannerDialogs::closeOptions()
{
    if (!optionsForm_)
        return;
    // Closed by the scan's outcome, not by the user: nothing more to tell
    // the scanner.
    optionsForm_->disconnect(&scanner_);
    optionsForm_->close();
    optionsForm_ = nullptr;
}

void ScannerDialogs::showFailure(int number, const QString& description)
{
    // Any open settings form goes first, so the box is not shown behind it.
    closeOptions();
    // The selection window shows its own failures.
    if (selecting_)
        return;
    reporter_.showCriticalError(QStringLiteral("Error #") + QString::number(number) + QStringLiteral(": ") + description);
}

}  // namespace station
