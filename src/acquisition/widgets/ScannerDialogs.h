#pragma once

#include "acquisition/ScannerSource.h"
#include "acquisition/widgets/ScannerOptionsForm.h"
#include "core/ErrorReporter.h"
#include "core/LanguageTexts.h"
#include "core/Logger.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace station {

// The windows of the scanner source, owned by the main window: the scanner
// selection (at load and from the options dialog), the scanner's own
// settings while a scan through them is prepared, and "Error #n: text" when
// a scan fails. The scan itself runs in ScannerSource.
class ScannerDialogs : public QObject {
    Q_OBJECT
public:
    ScannerDialogs(ScannerSource& scanner, LanguageTexts& texts, const Logger& logger, ErrorReporter& reporter,
                   QWidget* owner);
    ~ScannerDialogs() override;

    // Shows the scanner selection and waits for it; true when a scanner was
    // chosen. Nothing is shown while a scan is under way.
    bool selectSource();

    // The settings window while it is up, for tests.
    ScannerOptionsForm* optionsForm() const { return optionsForm_; }

private:
    void offerOptions(const QList<ScannerOption>& options);
    void closeOptions();
    void showFailure(int number, const QString& description);

    ScannerSource& scanner_;
    LanguageTexts& texts_;
    const Logger& logger_;
    ErrorReporter& reporter_;
    QPointer<QWidget> owner_;
    QPointer<ScannerOptionsForm> optionsForm_;
    bool selecting_ = false;
};

}  // namespace station
