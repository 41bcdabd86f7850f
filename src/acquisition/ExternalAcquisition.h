#pragma once

#include "core/Logger.h"

#include <QString>
#include <QStringList>

namespace station {

// The acquisition program of a flat-panel detector: started with the path of
// the file it must write into the inbox, and left to run on its own.
class ExternalAcquisition {
public:
    ExternalAcquisition(const Logger& logger, QString appFolder) : logger_(logger), appFolder_(std::move(appFolder)) {}

    // ScanFolder + a new UID with every "." removed + ".TIF".
    static QString targetPath(const QString& scanFolder);
    // The program text, one blank, the target path: no quotation marks, so a
    // path with blanks reaches the program as several arguments, as it
    // always has (the programs in use join them again).
    static QString commandLine(const QString& scanPath, const QString& target);

    // What the command line starts: split at blanks outside quotation marks;
    // a program named without a folder is looked for in AppFolder first,
    // then along PATH.
    QStringList programAndArguments(const QString& commandLine) const;
    // Starts the program in AppFolder without waiting for it and without a
    // handle to it. A program that cannot be started is logged under
    // "MainForm cmdTouchXRay_Click"; false then.
    bool start(const QString& commandLine) const;

private:
    const Logger& logger_;
    QString appFolder_;
};

}  // namespace station
