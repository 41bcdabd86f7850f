#pragma once

#include <QString>
#include <QTextStream>

namespace station {

// The station's enhancement program "edge": reads the job file, the input
// and the parameter files, enhances, and writes the result as a DICOM image
// of the same study and series to the output path (under a ".partial" name
// first, renamed when complete, so the inbox watcher never sees half a file).
//
// Progress goes to standard output as "PROGRESS <percent>" lines; every
// failure is one "edge: <message>" line on standard error and its exit code:
//   0  done                        5  input unreadable or of pixels not taken
//   2  job file missing            6  input size differs from the job file's
//   3  job file malformed          7  result not written
//   4  parameter file missing or malformed
class EdgeProgram {
public:
    enum ExitCode {
        Done = 0,
        JobMissing = 2,
        JobMalformed = 3,
        ParametersBad = 4,
        InputUnreadable = 5,
        WrongSize = 6,
        OutputNotWritten = 7,
    };

    EdgeProgram(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

    int run(const QString& jobPath);

private:
    int fail(ExitCode code, const QString& message);
    void progress(int percent);

    QTextStream& out_;
    QTextStream& err_;
};

}  // namespace station
