#pragma once

#include <QString>

namespace station {

// Every file of the inbox is decoded once by the station's own program
// "corvana-decode-check", in a process of its own with a time limit, before
// the station itself decodes it. A file that would make a decoder loop for
// good, crash or exhaust memory ends that process, not the station; the
// watcher then moves it to "scans/failed" and goes on with the next one.
class DecodeCheck {
public:
    enum class Kind { Dicom, Picture };
    static constexpr int DefaultTimeLimitMs = 30000;

    explicit DecodeCheck(QString program, int timeLimitMs = DefaultTimeLimitMs)
        : program_(std::move(program)), timeLimitMs_(timeLimitMs)
    {
    }

    // The program beside the station's executable.
    static QString programIn(const QString& appFolder);

    // "" when the file decodes within maxPixels pixels (0: no limit) and the
    // time limit; otherwise why not, as a log line says it. Pending events
    // run while the program works, so the window keeps repainting.
    QString check(const QString& path, Kind kind, qint64 maxPixels) const;

private:
    QString program_;
    int timeLimitMs_;
};

}  // namespace station
