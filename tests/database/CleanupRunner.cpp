// Deletes every image of a station with the clean-up, in small batches, and
// ends when done: the process the clean-up test kills in the middle.
//   cleanup_runner <station folder>
#include "core/Logger.h"
#include "database/CleanupRun.h"
#include "database/PatientDatabase.h"
#include "database/StoredImageRemoval.h"

#include <QCoreApplication>

using namespace station;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString station = app.arguments().value(1);
    Logger logger(station);
    PatientDatabase db(station + QStringLiteral("/local.mdb"));
    StoredImageRemoval removal(db, station, station + QStringLiteral("/dcmImg/"));
    CleanupRun run(db, removal, logger);
    run.maxImagesPerSlice = 50;
    QObject::connect(&run, &CleanupRun::finished, &app, &QCoreApplication::quit);
    run.start(CleanupRule::All, {}, false);
    return run.isRunning() ? app.exec() : 0;
}
