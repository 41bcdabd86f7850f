/*
 * Answers process questions by reading /proc directly. executableOf names a process's program, the
 * look-ups match that name as a lower-cased substring, and TerminateProcess waits on a
 * ProcessTerminator inside a local event loop so that it can return a result.
 */
#include "core/ProcessUtils.h"

#include "core/ProcessTerminator.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace station {

namespace {
// Empty when neither the exe link nor cmdline can be read, as for a process that has already gone.
QString executableOf(const QString& pidText)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/") + pidText + QStringLiteral("/exe")).symLinkTarget();
    if (!exe.isEmpty())
        return exe;
    // Processes of other users hide their exe link; their first argument is
    // the next best name.
    QFile cmdline(QStringLiteral("/proc/") + pidText + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = cmdline.readAll();
    return QString::fromLocal8Bit(data.left(data.indexOf('\0')));
}
}  // namespace

qint64 ProcessUtils::FindProcessByPath(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QString needle = path.toLower();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    qint64 best = 0;
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Entries that are not numbers, such as "self", fail the conversion and are skipped.
        if (!ok || pid <= 0)
            continue;
        if (executableOf(entry).toLower().contains(needle) && IsProcessRunning(pid)) {
            // The lowest matching id wins, not the first one listed: with matches 812 and 97 the
            // result is 97.
            if (best == 0 || pid < best)
                best = pid;
        }
    }
    return best;
}

bool ProcessUtils::IsProcessRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the closing parenthesis of the command name.
    const qsizetype close = text.lastIndexOf(')');
    // The last ')' is taken because the name itself may hold ')' or blanks. In "42 (a) b) S 1" it
    // is followed by a blank and then 'S'; close + 2 must lie inside the text.
    if (close < 0 || close + 2 >= text.size())
        return false;
    const char state = text.at(close + 2);
    // Z is a zombie and X a dead task; any other state letter counts as running.
    return state != 'Z' && state != 'X';
}

bool ProcessUtils::RunsProgram(qint64 pid, const QString& path)
{
    return pid > 0 && !path.isEmpty() && IsProcessRunning(pid)
        && executableOf(QString::number(pid)).toLower().contains(path.toLower());
}

bool ProcessUtils::TerminateProcess(qint64 pid, int graceMs)
{
    ProcessTerminator terminator;
    bool ended = false;
    QEventLoop wait;
    QObject::connect(&terminator, &ProcessTerminator::finished, &wait, [&](qint64, bool result) {
        ended = result;
        wait.quit();
    });
    // A refused start returns before the loop runs, since no finished() would ever end it.
    if (!terminator.start(pid, graceMs))
        return false;
    // The window keeps repainting and answering while the program ends.
    wait.exec();
    return ended;
}

}  // namespace station
