/*
 * Runs the decode-check program on one file, in its own process, and turns the way that process
 * ends into a refusal text. An empty text means the file passes. The caller's thread waits in 50
 * ms polls and handles pending events between them. After timeLimitMs_ the program is killed. A
 * crash, an unexpected exit code or the program's own first output line each give their own text.
 */
#include "acquisition/DecodeCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace station {

QString DecodeCheck::programIn(const QString& appFolder)
{
    return appFolder + QStringLiteral("/corvana-decode-check");
}

QString DecodeCheck::check(const QString& path, Kind kind, qint64 maxPixels) const
{
    QProcess decoder;
    // stdout is read on its own for the refusal text, and stdin is the null device, so the program
    // never waits for input.
    decoder.setProcessChannelMode(QProcess::SeparateChannels);
    decoder.setStandardInputFile(QProcess::nullDevice());
    // The DICOM library reports every damaged element there; nobody reads it.
    decoder.setStandardErrorFile(QProcess::nullDevice());
    decoder.start(program_, {kind == Kind::Dicom ? QStringLiteral("dicom") : QStringLiteral("picture"), path,
                             QString::number(maxPixels)});
    if (!decoder.waitForStarted(10000))
        return QStringLiteral("the decode check %1 cannot be started (%2)").arg(program_, decoder.errorString());
    QElapsedTimer clock;
    clock.start();
    while (!decoder.waitForFinished(50)) {
        // This also ends the loop when waitForFinished returned false only because the process had
        // already stopped.
        if (decoder.state() == QProcess::NotRunning)
            break;
        if (clock.elapsed() > timeLimitMs_) {
            decoder.kill();
            // The process is reaped after the kill, so exitStatus is never read from a process
            // that is still running.
            decoder.waitForFinished(5000);
            // Example: the default 30000 ms reads "30 s".
            return QStringLiteral("decoding did not end within %1 s").arg(timeLimitMs_ / 1000.0);
        }
        QCoreApplication::processEvents();
    }
    if (decoder.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("the decoder ended abnormally");
    if (decoder.exitCode() == 0)
        return {};
    const QString said = QString::fromUtf8(decoder.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    // Example: a first line "3 unreadable pixel data" gives "unreadable pixel data".
    if (decoder.exitCode() == 1 && !said.isEmpty())
        return said.section(QLatin1Char(' '), 1);  // the description after the error number
    return QStringLiteral("the decoder ended with code %1").arg(decoder.exitCode());
}

}  // namespace station
