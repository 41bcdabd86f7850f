/*
 * Runs an optional echo and a toolkit query on a QueryThread and reports the outcome through
 * signals. Each start creates a fresh shared cancel flag, kept in running_ and handed to the
 * thread. The job's handlers act only while running_ still holds that same flag, so results of a
 * cancelled or replaced query are dropped. The thread checks the flag before emitting and deletes
 * itself when finished.
 */
#include "worklist/QueryJob.h"

#include "core/ErrorGuard.h"
#include "dicom_toolkit/DicomEcho.h"

#include <QThread>

namespace station {

namespace {
// The thread of one query. Its signals reach the job through queued
// connections, which Qt drops when the job is gone.
class QueryThread : public QThread {
    Q_OBJECT
public:
    QueryThread(ToolkitQuery query, ToolkitDataset identifier, DicomPeer peer, NetworkTimeouts timeouts, bool verifyFirst,
                std::shared_ptr<std::atomic<bool>> cancelled)
        : query_(std::move(query)), identifier_(std::move(identifier)), peer_(std::move(peer)), timeouts_(timeouts),
          verifyFirst_(verifyFirst), cancelled_(std::move(cancelled))
    {
    }

signals:
    void matched(const QList<station::ToolkitDataset>& matches);
    void failedWith(int number, const QString& description);

protected:
    void run() override
    {
        try {
            if (verifyFirst_)
                DicomEcho::verify(peer_, timeouts_);
            // The query gets the cancel flag, so it can stop on its own.
            const QList<ToolkitDataset> matches = query_.run(identifier_, cancelled_.get());
            // Nothing is emitted once the flag is set.
            if (!cancelled_->load())
                emit matched(matches);
        } catch (...) {
            if (!cancelled_->load()) {
                // Any exception becomes an error number and description.
                const auto [number, description] = ErrorGuard::describe(std::current_exception());
                emit failedWith(number, description);
            }
        }
    }

private:
    ToolkitQuery query_;
    ToolkitDataset identifier_;
    DicomPeer peer_;
    NetworkTimeouts timeouts_;
    bool verifyFirst_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};
}  // namespace

QueryJob::QueryJob(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QList<ToolkitDataset>>();
}

QueryJob::~QueryJob()
{
    cancel();
}

void QueryJob::start(const DicomPeer& peer, const NetworkTimeouts& timeouts, ToolkitQuery::Level level,
                     const ToolkitDataset& identifier, bool verifyFirst)
{
    // A new start ends the previous query first.
    cancel();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    running_ = cancelled;
    auto* thread = new QueryThread(ToolkitQuery(peer, timeouts, level), identifier, peer, timeouts, verifyFirst, cancelled);
    connect(thread, &QueryThread::matched, this, [this, cancelled](const QList<ToolkitDataset>& matches) {
        // Signals from an older thread carry a different flag and are ignored.
        if (running_ != cancelled)
            return;
        // Reset before emitting, so isRunning() is false in the receivers and they may start a new
        // query.
        running_.reset();
        emit finished(matches);
    });
    connect(thread, &QueryThread::failedWith, this, [this, cancelled](int number, const QString& description) {
        if (running_ != cancelled)
            return;
        running_.reset();
        emit failed(number, description);
    });
    // The thread may outlive the job (a cancelled query still connecting); it cleans up after itself.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void QueryJob::cancel()
{
    if (running_) {
        // The thread holds its own pointer to the flag and sees the true value; the reset makes
        // isRunning() false.
        running_->store(true);
        running_.reset();
    }
}

}  // namespace station

#include "QueryJob.moc"
