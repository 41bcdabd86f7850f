/*
 * Tracks one process id for the import program. start and apply either find it or start it. endNow
 * hands termination to a worker thread; that thread's finished signal clears ender_, emits ended
 * and runs any start requested in the meantime.
 */
#include "core/LocalWorklistImport.h"

#include "core/ProcessUtils.h"
#include "core/StationError.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace station {

LocalWorklistImport::LocalWorklistImport(const QString& appFolder, QObject* parent)
    : QObject(parent), program_(appFolder + QStringLiteral("/gdt/zevirev"))
{
}

LocalWorklistImport::~LocalWorklistImport()
{
    // Waits so that the thread is not destroyed while it still terminates the process.
    if (ender_) {
        ender_->wait();
        delete ender_;
    }
}

bool LocalWorklistImport::isRunning() const { return ProcessUtils::RunsProgram(pid_, program_); }

void LocalWorklistImport::rememberRunning()
{
    // A remembered id that no longer runs the program is replaced by a search by path; the result
    // is 0 when none is found.
    if (!isRunning())
        pid_ = ProcessUtils::FindProcessByPath(program_);
}

void LocalWorklistImport::start()
{
    rememberRunning();
    if (pid_ == 0)
        startNow();
}

void LocalWorklistImport::apply(bool wanted)
{
    if (ender_) {
        // Only the last wish counts; the finished handler applies it.
        startWhenEnded_ = wanted;
        return;
    }
    rememberRunning();
    if (wanted && pid_ == 0)
        startNow();
    else if (!wanted && pid_ != 0)
        endNow();
}

void LocalWorklistImport::startNow()
{
    qint64 started = 0;
    if (!QFileInfo(program_).isExecutable()
        || !QProcess::startDetached(program_, {}, QFileInfo(program_).absolutePath(), &started))
        throw StationError(StationError::FileNotFound, QStringLiteral("File not found: ") + program_);
    pid_ = started;
    emit this->started(started);
}

void LocalWorklistImport::endNow()
{
    const qint64 pid = pid_;
    // Cleared at once so the program counts as not running while it ends.
    pid_ = 0;
    ender_ = QThread::create([pid] { ProcessUtils::TerminateProcess(pid); });
    connect(ender_, &QThread::finished, this, [this] {
        ender_->deleteLater();
        ender_ = nullptr;
        emit ended();
        if (startWhenEnded_) {
            startWhenEnded_ = false;
            try {
                apply(true);
            } catch (const StationError& e) {
                emit startFailed(e.description());
            }
        }
    });
    ender_->start();
}

}  // namespace station
