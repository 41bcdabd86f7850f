#pragma once

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "output/PrinterEntry.h"

#include <QObject>
#include <QString>
#include <QThread>

namespace station {

// One film on a DICOM printer, printed on a thread of its own so that the
// window keeps repainting; the network timeouts bound how long it can take.
class PrintJob : public QObject {
    Q_OBJECT
public:
    struct Film {
        DicomPeer printer;
        NetworkTimeouts timeouts;
        QString imageDisplayFormat = QStringLiteral("STANDARD\\1,1");
        QString filmOrientation = QStringLiteral("PORTRAIT");
        QString filmSizeId;  // empty: the printer's own size
        QString magnificationType;
        ToolkitImage picture;

        // The printer's address and titles (calling: LocalAET), its film size
        // and magnification, and the picture's orientation.
        static Film forPrinter(const PrinterEntry& printer, const QString& localAeTitle,
                               const NetworkTimeouts& timeouts, const QString& filmOrientation,
                               const ToolkitImage& picture);
    };

    explicit PrintJob(QObject* parent = nullptr);
    // Waits for a film still being printed: its timeouts bound the wait.
    ~PrintJob() override;

    // Starts printing; false while a film is still being printed.
    bool start(const Film& film);
    // From start() until printed() or failed() has been announced.
    bool isRunning() const { return running_; }

    // The whole exchange on the calling thread: open, one film, close.
    // Throws StationError.
    static void print(const Film& film);

signals:
    void printed();
    void failed(int number, const QString& description);

private:
    QThread* worker_ = nullptr;
    bool running_ = false;
};

}  // namespace station
