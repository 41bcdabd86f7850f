/*
 * Runs the two worklist sources and merges them into one list. load() reads the local appointments
 * synchronously into local_, then either finishes at once or starts the query job. The job's
 * finished handler appends the converted matches after local_, which is why local_ is kept as a
 * member past load().
 */
#include "worklist/WorklistLoader.h"

#include "worklist/LocalAppointments.h"
#include "worklist/WorklistIdentifier.h"

namespace station {

WorklistLoader::WorklistLoader(const WorklistSettings& settings, const NetworkTimeouts& timeouts,
                               QString appointmentsPath, const Logger& logger, QObject* parent)
    : QObject(parent), settings_(settings), timeouts_(timeouts), appointmentsPath_(std::move(appointmentsPath)),
      logger_(logger)
{
    // Needed so the entry list can travel through queued signal connections.
    qRegisterMetaType<QList<WorklistEntry>>();
    connect(&job_, &QueryJob::finished, this, [this](const QList<ToolkitDataset>& matches) {
        QList<WorklistEntry> entries = local_;
        for (const ToolkitDataset& match : matches)
            entries.append(WorklistEntry::fromMatch(match));
        emit loaded(entries);
    });
    // The error code is dropped; only the description is passed on.
    connect(&job_, &QueryJob::failed, this, [this](int, const QString& description) { emit failed(description); });
}

void WorklistLoader::load(const QDate& today)
{
    job_.cancel();
    local_.clear();
    if (settings_.importLocal)
        local_ = LocalAppointments::load(appointmentsPath_, logger_);
    if (!settings_.nodeConfigured()) {
        emit loaded(local_);
        return;
    }
    const DicomPeer node{settings_.remoteIp, DicomPeer::portNumber(settings_.remotePort), settings_.remoteAet,
                         settings_.localAet};
    job_.start(node, timeouts_, ToolkitQuery::Level::Worklist, WorklistIdentifier::build(settings_, today));
}

}  // namespace station
