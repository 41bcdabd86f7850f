/*
 * Collects DCMTK's log output into per-object logs. Each DicomLog registers an appender on the
 * "dcmtk" logger. The appender writes filtered, timestamped lines into a shared State, which holds
 * a bounded in-memory queue and an optional file, and then emits entryAdded. The log and its
 * appender share the State through shared_ptr, and its mutex guards every access, because appends
 * arrive on whatever thread DCMTK logs from. A process-wide registry keeps the logger's level at
 * the least severe category any live log wants.
 */
#include "dicom_toolkit/DicomLog.h"

#include "dicom_toolkit/internal/Dcmtk.h"

#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>

namespace station {

namespace log4 = dcmtk::log4cplus;

struct DicomLog::State {
    mutable std::mutex mutex;
    DicomLog* owner = nullptr;
    // A fresh log accepts every category and keeps up to 1000 lines.
    int mask = AllCategories;
    int limit = 1000;
    std::deque<QString> entries;
    std::unique_ptr<QFile> file;
};

namespace {

// Maps a DCMTK level to the highest category threshold it reaches; anything below debug counts as
// trace.
int categoryOf(log4::LogLevel level)
{
    if (level >= log4::FATAL_LOG_LEVEL)
        return DicomLog::Fatal;
    if (level >= log4::ERROR_LOG_LEVEL)
        return DicomLog::Error;
    if (level >= log4::WARN_LOG_LEVEL)
        return DicomLog::Warning;
    if (level >= log4::INFO_LOG_LEVEL)
        return DicomLog::Information;
    if (level >= log4::DEBUG_LOG_LEVEL)
        return DicomLog::Debug;
    return DicomLog::Trace;
}

// The least severe level any mask selects.
log4::LogLevel lowestLevel(int mask)
{
    // Checked from least to most severe, so a mask holding Debug and Error gives the debug level.
    if (mask & DicomLog::Trace)
        return log4::TRACE_LOG_LEVEL;
    if (mask & DicomLog::Debug)
        return log4::DEBUG_LOG_LEVEL;
    if (mask & DicomLog::Information)
        return log4::INFO_LOG_LEVEL;
    if (mask & DicomLog::Warning)
        return log4::WARN_LOG_LEVEL;
    if (mask & DicomLog::Error)
        return log4::ERROR_LOG_LEVEL;
    return log4::FATAL_LOG_LEVEL;
}

class StateAppender : public log4::Appender {
public:
    explicit StateAppender(std::shared_ptr<DicomLog::State> state) : state_(std::move(state)) {}
    ~StateAppender() override { destructorImpl(); }
    // Closing only marks the appender; the state lives on as long as a shared pointer holds it.
    void close() override { closed = true; }

protected:
    void append(const log4::spi::InternalLoggingEvent& event) override
    {
        const int category = categoryOf(event.getLogLevel());
        const QString text = DicomLog::line(category, QString::fromLocal8Bit(event.getMessage().c_str()));
        DicomLog* owner = nullptr;
        {
            std::lock_guard lock(state_->mutex);
            // Events arriving after the owner is gone, or of a masked-out category, are dropped
            // before anything is stored.
            if (!state_->owner || !(state_->mask & category))
                return;
            state_->entries.push_back(text);
            // The oldest lines go first; a limit of 0 keeps nothing.
            while (int(state_->entries.size()) > std::max(state_->limit, 0))
                state_->entries.pop_front();
            if (state_->file) {
                QByteArray bytes = text.toUtf8();
                // File lines end in CRLF, and so do line breaks inside a message.
                bytes.replace("\n", "\r\n");
                state_->file->write(bytes + "\r\n");
                state_->file->flush();
            }
            // The owner is copied under the lock and the signal is emitted after the lock is
            // released, so a slot may call back into the log without blocking on the same
            // non-recursive mutex.
            owner = state_->owner;
        }
        // The owner outlives every call: its destructor removes this appender,
        // which waits for calls in progress.
        emit owner->entryAdded(text);
    }

private:
    std::shared_ptr<DicomLog::State> state_;
};

// The DCMTK logger level follows the union of every live log's mask, so that
// nothing is formatted for nobody. DCMTK's console output keeps its level.
class LogRegistry {
public:
    static LogRegistry& instance()
    {
        static LogRegistry registry;
        return registry;
    }

    void attach(const std::shared_ptr<DicomLog::State>& state, const log4::SharedAppenderPtr& appender)
    {
        std::lock_guard lock(mutex_);
        toolkit::quietConsoleLog();
        states_.insert(state);
        dcmtkLogger().addAppender(appender);
        updateLevel();
    }

    void detach(const std::shared_ptr<DicomLog::State>& state, const log4::SharedAppenderPtr& appender)
    {
        std::lock_guard lock(mutex_);
        dcmtkLogger().removeAppender(appender);
        states_.erase(state);
        updateLevel();
    }

    void maskChanged()
    {
        std::lock_guard lock(mutex_);
        updateLevel();
    }

private:
    static log4::Logger dcmtkLogger() { return log4::Logger::getInstance("dcmtk"); }

    // Called with mutex_ held; each state's own mutex is taken briefly to read its mask.
    void updateLevel()
    {
        int mask = 0;
        for (const auto& state : states_) {
            std::lock_guard stateLock(state->mutex);
            mask |= state->mask;
        }
        // With no live log, or an empty union of masks, the logger is set to NOT_SET, so its level
        // comes from its parent logger.
        if (states_.empty() || mask == 0)
            dcmtkLogger().setLogLevel(log4::NOT_SET_LOG_LEVEL);
        else
            dcmtkLogger().setLogLevel(lowestLevel(mask));
    }

    std::mutex mutex_;
    std::set<std::shared_ptr<DicomLog::State>> states_;
};

log4::SharedAppenderPtr appenderFor(const std::shared_ptr<DicomLog::State>& state)
{
    return log4::SharedAppenderPtr(new StateAppender(state));
}

// Each log keeps its appender for its whole life, found again by its name.
QString appenderName(const void* log)
{
    // The name comes from the log's address in hex, which is distinct among live logs.
    return QStringLiteral("station-dicom-log-%1").arg(quintptr(log), 0, 16);
}

}  // namespace

DicomLog::DicomLog(QObject* parent) : QObject(parent), state_(std::make_shared<State>())
{
    // The owner is set before the appender is attached, so no event meets a state without an
    // owner.
    state_->owner = this;
    log4::SharedAppenderPtr appender = appenderFor(state_);
    appender->setName(appenderName(this).toStdString().c_str());
    LogRegistry::instance().attach(state_, appender);
}

DicomLog::~DicomLog()
{
    // The appender is found again by the name set in the constructor, since no handle to it is
    // kept.
    log4::Logger logger = log4::Logger::getInstance("dcmtk");
    log4::SharedAppenderPtr appender = logger.getAppender(appenderName(this).toStdString().c_str());
    LogRegistry::instance().detach(state_, appender);
    // After detaching, the owner and the file are cleared under the lock, so a state still held
    // elsewhere accepts nothing more.
    std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
    state_->file.reset();
}

void DicomLog::setCategoryMask(int mask)
{
    {
        std::lock_guard lock(state_->mutex);
        // Bits outside AllCategories are dropped; the lock is released before maskChanged()
        // because updateLevel() takes this same lock.
        state_->mask = mask & AllCategories;
    }
    LogRegistry::instance().maskChanged();
}

int DicomLog::categoryMask() const
{
    std::lock_guard lock(state_->mutex);
    return state_->mask;
}

void DicomLog::setSizeLimit(int entries)
{
    std::lock_guard lock(state_->mutex);
    // A negative limit counts as 0, and the queue is trimmed to the new limit at once.
    state_->limit = std::max(entries, 0);
    while (int(state_->entries.size()) > state_->limit)
        state_->entries.pop_front();
}

int DicomLog::sizeLimit() const
{
    std::lock_guard lock(state_->mutex);
    return state_->limit;
}

QStringList DicomLog::entries() const
{
    std::lock_guard lock(state_->mutex);
    return QStringList(state_->entries.begin(), state_->entries.end());
}

void DicomLog::clear()
{
    std::lock_guard lock(state_->mutex);
    state_->entries.clear();
}

bool DicomLog::logToFile(const QString& path)
{
    // Missing folders are created first; only a file that opens for appending replaces the current
    // one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    std::lock_guard lock(state_->mutex);
    state_->file = std::move(file);
    return true;
}

bool DicomLog::isLoggingToFile() const
{
    std::lock_guard lock(state_->mutex);
    return state_->file != nullptr;
}

void DicomLog::stop()
{
    std::lock_guard lock(state_->mutex);
    // Ends only the file output; the entries and the appender remain.
    state_->file.reset();
}

QString DicomLog::line(int category, const QString& message)
{
    // Categories with no case, Trace among them, get "T".
    QChar letter = QLatin1Char('T');
    switch (category) {
    case Fatal: letter = QLatin1Char('F'); break;
    case Error: letter = QLatin1Char('E'); break;
    case Warning: letter = QLatin1Char('W'); break;
    case Information: letter = QLatin1Char('I'); break;
    case Debug: letter = QLatin1Char('D'); break;
    default: break;
    }
    // Each line is local time to the millisecond, a space, the letter, ": " and the message.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + letter
           + QStringLiteral(": ") + message;
}

}  // namespace station
