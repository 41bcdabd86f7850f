#pragma once

#include "support/TestStation.h"
#include "ui/MainForm.h"

#include <QFile>

namespace station::test {

// The patient database template the build generated, in the station folder.
inline void copyDatabaseTemplate(TestStation& station)
{
    QFile::copy(builtStationFolder() + "/defaultlocal.mdb", station.path("station/defaultlocal.mdb"));
}

// Loads the window with plenty of disk space and an exit that leaves the
// test process running.
inline void loadForTest(MainForm& form)
{
    form.freeSpace = [] { return qint64(1) << 40; };
    form.endProcess = [] {};
    form.loadStation();
}

}  // namespace station::test
