#pragma once

#include "support/TestStation.h"

#include <QDir>
#include <QFile>

namespace station::test {

// A station with the shipped language database, speaking the given language
// (0 German, 1 English, 2 Swedish). Pictograms come from the built station.
struct ShellStation {
    TestStation station;

    explicit ShellStation(int language = 1)
    {
        QDir().mkpath(station.appFolder() + "/GUI");
        QFile::copy(builtStationFolder() + "/GUI/guilang.dat", station.appFolder() + "/GUI/guilang.dat");
        station.context().setUpTexts(language);
    }
    StationContext& ctx() { return station.context(); }
    static QString iconFolder() { return builtStationFolder(); }
    QString errorLog() const { return QString::fromUtf8(station.readFile("Logs/Error.log")); }
};

}  // namespace station::test
