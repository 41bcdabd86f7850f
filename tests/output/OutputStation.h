#pragma once

#include "support/TestStation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace station::test {

// A station with the shipped language database in the given language
// (0 German, 1 English, 2 Swedish) and its cached messages.
struct OutputStation {
    TestStation station;

    explicit OutputStation(int language = 1)
    {
        QDir().mkpath(station.appFolder() + "/GUI");
        QFile::copy(builtStationFolder() + "/GUI/guilang.dat", station.appFolder() + "/GUI/guilang.dat");
        station.context().setUpTexts(language);
    }
    StationContext& ctx() { return station.context(); }
    QString errorLog() const { return QString::fromUtf8(station.readFile("Logs/Error.log")); }
};

// Runs answer on the next modal window of type W as soon as it is open.
template <class W>
void whenModal(std::function<void(W*)> answer)
{
    QTimer::singleShot(10, [answer] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget()))
            answer(window);
        else
            whenModal<W>(answer);
    });
}

// With STATION_GRAB_DIR set, windows are saved there as PNG files to be looked at.
inline void grabForReview(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("STATION_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + "/" + name + ".png");
}

}  // namespace station::test
