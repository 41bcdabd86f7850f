/*
 * Runs scanner operations on a dedicated worker thread and reports back to the owner's thread
 * through signals. Public methods post jobs to the worker and replies are queued back, so
 * operation_ and optionsOffered_ are touched only on the owner's thread, while jobs use only the
 * session, cancel_ and captured copies. A dialog scan is a sequence: scanWithDeviceOptions opens a
 * session, setDeviceOption may repeat, and continueScan or cancelScan ends it.
 */
#include "acquisition/ScannerSource.h"

#include "acquisition/BitmapFile.h"
#include "acquisition/SaneSource.h"
#include "core/ErrorGuard.h"
#include "dicom_toolkit/NewUID.h"

#include <QDir>
#include <optional>

namespace station {

namespace {
const QString kSection = QStringLiteral("Scanner");
const QString kDeviceKey = QStringLiteral("SaneDevice");
}  // namespace

// Keeps scanner and library open across the several jobs of a dialog scan.
struct ScannerSource::Session {
    std::optional<SaneSourceManager> manager;
    std::optional<SaneSource> source;

    void open(const QString& device)
    {
        manager.emplace();
        // If the scanner cannot be opened the library stays started; callers close the session on
        // failure to release it.
        source.emplace(*manager, device);
    }
    // The scanner first, then the library.
    void close()
    {
        source.reset();
        manager.reset();
    }
};

ScannerSource::ScannerSource(const SettingsStore& store, const Logger& logger, QObject* parent)
    : QObject(parent), store_(store), logger_(logger), session_(std::make_unique<Session>())
{
    qRegisterMetaType<QList<ScannerDevice>>();
    qRegisterMetaType<QList<ScannerOption>>();
    // Parentless so it can be moved to the thread; it is deleted there once the thread ends.
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("Scanner"));
    thread_.start();
}

ScannerSource::~ScannerSource()
{
    // A scan under way stops at its next read; a scanner held open for the
    // dialog is closed before the thread ends.
    cancel_ = true;
    Session* session = session_.get();
    // Queued behind any jobs already posted, since the worker runs them in order; waiting for the
    // thread keeps any job from outliving this object.
    QMetaObject::invokeMethod(worker_, [session] { session->close(); }, Qt::QueuedConnection);
    thread_.quit();
    thread_.wait();
}

QString ScannerSource::targetPath(const QString& scanFolder)
{
    // A fresh unique name with a .bmp extension, which the scan folder watcher classifies as a
    // picture.
    return QDir(scanFolder).filePath(NewUID() + QStringLiteral(".bmp"));
}

QString ScannerSource::chosenDevice() const { return store_.text(kSection, kDeviceKey, QString()); }

void ScannerSource::setChosenDevice(const QString& name) { store_.setText(kSection, kDeviceKey, name); }

void ScannerSource::begin(Operation operation)
{
    operation_ = operation;
    optionsOffered_ = false;
    // Cleared so a cancel of an earlier operation does not stop this one.
    cancel_ = false;
}

QString ScannerSource::sourceText() const
{
    switch (operation_) {
    case Operation::SelectSource: return QStringLiteral("Twain TwainSelectSource");
    case Operation::ScanWithDeviceOptions: return QStringLiteral("Twain TwainScanWithUI");
    case Operation::Scan:
    case Operation::None: break;
    }
    return QStringLiteral("Twain TwainScan");
}

void ScannerSource::post(std::function<void()> work) { QMetaObject::invokeMethod(worker_, std::move(work), Qt::QueuedConnection); }

void ScannerSource::reply(std::function<void()> result) { QMetaObject::invokeMethod(this, std::move(result), Qt::QueuedConnection); }

void ScannerSource::replyFailure(std::exception_ptr error)
{
    reply([this, error] {
        // sourceText is read before operation_ is reset, so the error is reported under the
        // operation that failed.
        ErrorGuard guard(logger_, sourceText());
        guard.step([&] { std::rethrow_exception(error); });
        const auto [number, description] = ErrorGuard::describe(error);
        // Reset before emitting, so a slot reacting to the failure sees no operation under way.
        operation_ = Operation::None;
        optionsOffered_ = false;
        emit failed(number, description);
    });
}

bool ScannerSource::listDevices()
{
    if (busy())
        return false;
    begin(Operation::SelectSource);
    post([this] {
        try {
            const SaneSourceManager manager;
            const QList<ScannerDevice> devices = manager.devices();
            reply([this, devices] {
                operation_ = Operation::None;
                emit devicesListed(devices);
            });
        } catch (...) {
            replyFailure(std::current_exception());
        }
    });
    return true;
}

bool ScannerSource::scan(const ScanRequest& request, const QString& target)
{
    if (busy())
        return false;
    begin(Operation::Scan);
    // The device is read from the settings here, on the owner's thread, and handed to the job as a
    // copy.
    post([this, request, target, device = chosenDevice()] {
        try {
            QByteArray image;
            {
                // The inner scope closes scanner and library before the bitmap is written,
                // releasing the library lock during the file write.
                const SaneSourceManager manager;
                SaneSource source(manager, device);
                request.applyTo(source);
                image = source.acquireImage(cancel_);
            }
            BitmapFile::SaveDibAsBmp(image, target);
            reply([this, target] {
                operation_ = Operation::None;
                emit scanFinished(target);
            });
        } catch (...) {
            replyFailure(std::current_exception());
        }
    });
    return true;
}

bool ScannerSource::scanWithDeviceOptions(const QString& target)
{
    if (busy())
        return false;
    begin(Operation::ScanWithDeviceOptions);
    // Kept for continueScan, which runs in a later job.
    target_ = target;
    post([this, device = chosenDevice()] {
        try {
            session_->open(device);
            const QList<ScannerOption> options = session_->source->options();
            reply([this, options] {
                optionsOffered_ = true;
                emit deviceOptionsOffered(options);
            });
        } catch (...) {
            // Closing here releases the library lock that a failed open may still hold.
            session_->close();
            replyFailure(std::current_exception());
        }
    });
    return true;
}

void ScannerSource::setDeviceOption(const QString& name, const QVariant& value)
{
    if (!optionsOffered_)
        return;
    post([this, name, value] {
        // The session may already be closed by a cancelScan or failed scan queued earlier.
        if (!session_->source)
            return;
        try {
            session_->source->setOption(name, value);
        } catch (...) {
            // The dialog shows the scanner's own value again; the log says why.
            reply([this, error = std::current_exception()] {
                ErrorGuard(logger_, sourceText()).step([&] { std::rethrow_exception(error); });
            });
        }
        // A refused value is logged on the owner's thread, yet the options are read and sent
        // either way, so the dialog shows what the scanner actually holds.
        const QList<ScannerOption> options = session_->source->options();
        // The flag is checked on the owner's thread when the reply arrives, so a dialog ended
        // meanwhile by continueScan or cancelScan gets no further options.
        reply([this, options] {
            if (optionsOffered_)
                emit deviceOptionsOffered(options);
        });
    });
}

void ScannerSource::continueScan()
{
    if (!optionsOffered_)
        return;
    // Cleared at once, so later option changes or a cancel for this dialog are ignored.
    optionsOffered_ = false;
    post([this, target = target_] {
        try {
            if (!session_->source)
                throw StationError(StationError::DeviceIoError, QStringLiteral("The scanner is no longer open"));
            const QByteArray image = session_->source->acquireImage(cancel_);
            // Closed before the bitmap is saved, so the library is free during the write.
            session_->close();
            BitmapFile::SaveDibAsBmp(image, target);
            reply([this, target] {
                operation_ = Operation::None;
                emit scanFinished(target);
            });
        } catch (...) {
            session_->close();
            replyFailure(std::current_exception());
        }
    });
}

void ScannerSource::cancelScan()
{
    if (!optionsOffered_)
        return;
    optionsOffered_ = false;
    post([this] {
        // Closing ends the dialog session and releases the library.
        session_->close();
        reply([this] {
            operation_ = Operation::None;
            emit scanCancelled();
        });
    });
}

}  // namespace station
