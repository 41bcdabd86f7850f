#pragma once

#include "acquisition/ScannerSource.h"
#include "core/LanguageTexts.h"
#include "core/Logger.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace station {

// The scanner selection: lists the scanners the scanner library finds (the
// search runs off the window's thread, so the list fills in when it is
// done), marks the one chosen last, and remembers the one the user takes.
class SourceSelectForm : public QDialog {
    Q_OBJECT
public:
    SourceSelectForm(ScannerSource& scanner, LanguageTexts& texts, const Logger& logger, QWidget* parent = nullptr);

    QLabel* sourcesLabel = nullptr;
    QListWidget* sourceList = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* searchAgainButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Starts a search; false while the scanner is busy with a scan.
    bool search();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDevices(const QList<ScannerDevice>& devices);
    void showFailure(int number, const QString& description);
    void takeChosenScanner();
    void loadCaptions(LanguageTexts& texts, const Logger& logger);

    ScannerSource& scanner_;
    bool searching_ = false;
    QString searchingText_ = QStringLiteral("Searching for scanners ...");
    QString noScannerText_ = QStringLiteral("No scanner found.");
    QString busyText_ = QStringLiteral("The scanner is busy; try again when the scan has ended.");
};

}  // namespace station
