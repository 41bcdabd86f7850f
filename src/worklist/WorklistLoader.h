#pragma once

#include "dicom_toolkit/NetworkTimeouts.h"
#include "worklist/QueryJob.h"
#include "worklist/WorklistEntry.h"
#include "worklist/WorklistSettings.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

namespace station {

class Logger;

// Fills the worklist from both sources: the local appointments first (read
// at once, when "ImportLocalGDT" is on), then the matches of the worklist
// node (asked on a thread of its own, when the node is configured). Ends
// with loaded() listing both, local ones first; a node that fails ends with
// failed() instead, carrying the error's description.
class WorklistLoader : public QObject {
    Q_OBJECT
public:
    WorklistLoader(const WorklistSettings& settings, const NetworkTimeouts& timeouts, QString appointmentsPath,
                   const Logger& logger, QObject* parent = nullptr);

    bool isLoading() const { return job_.isRunning(); }

    // Starts from scratch; a load still running is given up.
    void load(const QDate& today);
    void cancel() { job_.cancel(); }

signals:
    void loaded(const QList<station::WorklistEntry>& entries);
    void failed(const QString& description);

private:
    WorklistSettings settings_;
    NetworkTimeouts timeouts_;
    QString appointmentsPath_;
    const Logger& logger_;
    QueryJob job_;
    QList<WorklistEntry> local_;
};

}  // namespace station
