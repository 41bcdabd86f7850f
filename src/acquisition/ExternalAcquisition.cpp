#include "acquisition/ExternalAcquisition.h"

#include "core/StationError.h"
#include "dicom_toolkit/NewUID.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace station {

QString ExternalAcquisition::targetPath(const QString& scanFolder)
{
    return QDir(scanFolder).filePath(NewUID().remove(QLatin1Char('.')) + QStringLiteral(".TIF"));
}

QString ExternalAcquisition::commandLine(const QString& scanPath, const QString& target)
{
    return scanPath + QLatin1Char(' ') + target;
}

QStringList ExternalAcquisition::programAndArguments(const QString& commandLine) const
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return parts;
    // Like the program's own folder on the system the station came from: a
    // bare name is the station's own program before one along PATH.
    if (!parts.first().contains(QLatin1Char('/'))) {
        const QFileInfo own(QDir(appFolder_).filePath(parts.first()));
        if (own.isFile() && own.isExecutable())
            parts.first() = own.absoluteFilePath();
    }
    return parts;
}

bool ExternalAcquisition::start(const QString& commandLine) const
{
    QStringList arguments = programAndArguments(commandLine);
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    // A program on the command line that the user cannot see fail would
    // leave the radiographer waiting for an image that never comes.
    if (program.isEmpty() || !QProcess::startDetached(program, arguments, appFolder_)) {
        logger_.logError(StationError::FileNotFound,
                         QStringLiteral("The acquisition program cannot be started: ") + commandLine,
                         QStringLiteral("MainForm cmdTouchXRay_Click"));
        return false;
    }
    return true;
}

}  // namespace station
