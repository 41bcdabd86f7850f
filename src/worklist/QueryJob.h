#pragma once

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/ToolkitDataset.h"
#include "dicom_toolkit/ToolkitQuery.h"

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

namespace station {

// One toolkit query on a thread of its own, so that the windows keep
// painting while the node takes its time. The outcome arrives as a signal on
// the job's thread: finished() with the matches, or failed() with the
// error's number and description. cancel() ends the wait at once: no signal
// follows, and the thread lets go of the node within a second (or, while it
// is still connecting, within the connect timeout). A job runs one query at
// a time; destroying it cancels the query.
class QueryJob : public QObject {
    Q_OBJECT
public:
    explicit QueryJob(QObject* parent = nullptr);
    ~QueryJob() override;

    bool isRunning() const { return running_ != nullptr; }

    // With verifyFirst the node is asked for a verification echo before the
    // query, and a node that does not answer it fails the job.
    void start(const DicomPeer& peer, const NetworkTimeouts& timeouts, ToolkitQuery::Level level,
               const ToolkitDataset& identifier, bool verifyFirst = false);
    void cancel();

signals:
    void finished(const QList<station::ToolkitDataset>& matches);
    void failed(int number, const QString& description);

private:
    std::shared_ptr<std::atomic<bool>> running_;
};

}  // namespace station
