#pragma once

#include "acquisition/ScanRequest.h"
#include "acquisition/ScannerDevice.h"
#include "acquisition/ScannerOption.h"
#include "core/Logger.h"
#include "core/SettingsStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

namespace station {

// The scanner as an acquisition source: choosing the scanner, scanning with
// the station's values and scanning through a dialog of the scanner's own
// options. Every operation opens the scanner library and the scanner and
// closes them again before it ends, on success and on failure, and runs on a
// thread of its own so that the window keeps repainting; the outcome arrives
// as a signal. One operation at a time: while one runs, another is refused
// (returns false). Failures are logged under "Twain TwainSelectSource",
// "Twain TwainScan" or "Twain TwainScanWithUI" before failed() is emitted.
class ScannerSource : public QObject {
    Q_OBJECT
public:
    ScannerSource(const SettingsStore& store, const Logger& logger, QObject* parent = nullptr);
    ~ScannerSource() override;

    // ScanFolder + a new UID + ".bmp": a new name for every scan.
    static QString targetPath(const QString& scanFolder);

    bool busy() const { return operation_ != Operation::None; }

    // The scanner chosen last ("Scanner"/"SaneDevice"); "" scans with the
    // first scanner found.
    QString chosenDevice() const;
    void setChosenDevice(const QString& name);

    // Lists the scanners: devicesListed() or failed().
    bool listDevices();
    // Scans one image with the given values and writes it to target as a
    // bitmap: scanFinished() or failed().
    bool scan(const ScanRequest& request, const QString& target);
    // Opens the scanner and offers its options (deviceOptionsOffered()); the
    // dialog then sets options, and continueScan() scans one image into
    // target (scanFinished() or failed()) while cancelScan() closes the
    // scanner without an image (scanCancelled()).
    bool scanWithDeviceOptions(const QString& target);
    // Sets one option while they are offered; deviceOptionsOffered() follows
    // with every option as the scanner now has them. A refused value is
    // logged and the scanner keeps its own.
    void setDeviceOption(const QString& name, const QVariant& value);
    void continueScan();
    void cancelScan();

signals:
    void devicesListed(const QList<station::ScannerDevice>& devices);
    void deviceOptionsOffered(const QList<station::ScannerOption>& options);
    void scanFinished(const QString& path);
    void scanCancelled();
    void failed(int number, const QString& description);

private:
    enum class Operation { None, SelectSource, Scan, ScanWithDeviceOptions };
    struct Session;

    void begin(Operation operation);
    QString sourceText() const;
    // Runs work on the scanner's thread; reply() brings a result back.
    void post(std::function<void()> work);
    void reply(std::function<void()> result);
    void replyFailure(std::exception_ptr error);

    const SettingsStore& store_;
    const Logger& logger_;
    Operation operation_ = Operation::None;
    bool optionsOffered_ = false;
    QString target_;
    std::atomic_bool cancel_{false};
    // Lives on the scanner's thread: the library and scanner held open while
    // the options dialog is up.
    std::unique_ptr<Session> session_;
    QThread thread_;
    QObject* worker_ = nullptr;
};

}  // namespace station
