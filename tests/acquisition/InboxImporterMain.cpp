// A station without a window that runs only its inbox, for the tests that
// stop it with kill -9: the inbox's part of the start-up (an interrupted
// import recovered, leftovers moved to "scans/failed"), then the watcher
// ticking every 10 ms.
//   inbox_importer <station folder> <settings file> [--until-empty] [--import <picture>]
// It prints "ready" once the start-up is done; with --import it then moves
// the picture into the inbox; with --until-empty it ends when the inbox
// holds no file. (bench/inbox-memory measures one picture with it.)
#include "acquisition/AcquisitionSession.h"
#include "acquisition/ImportJournal.h"
#include "core/SettingsPersistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const bool untilEmpty = args.contains(QStringLiteral("--until-empty"));
    station::StationContext ctx(args[1], args[2]);
    station::SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
    ctx.folders.createStartFolders(ctx.settings.ImageStore);
    station::AcquisitionSession session(ctx);
    station::ImportJournal(ctx.AppFolder).recover(session.database, ctx.folders, ctx.logger);
    ctx.folders.moveInboxLeftovers(ctx.logger, QStringLiteral("MainForm Form_Load"));
    ctx.folders.ensurePatientDatabase();
    session.panel.setValue(station::PatientPanel::LastName, QStringLiteral("Crash"));
    session.panel.setValue(station::PatientPanel::PatientID, QStringLiteral("KILL-9"));
    session.patients.ReadPatientPanel();
    session.patients.addPatientToDatabase();
    std::printf("ready\n");
    std::fflush(stdout);
    if (const qsizetype at = args.indexOf(QStringLiteral("--import")); at > 0 && at + 1 < args.size()) {
        const QString picture = args[at + 1];
        QFile::rename(picture, QDir(ctx.folders.scanFolder()).filePath(QFileInfo(picture).fileName()));
    }
    for (;;) {
        session.watcher.Timer1_Timer();
        if (untilEmpty && QDir(ctx.folders.scanFolder()).entryList(QDir::Files).isEmpty())
            return 0;
        QThread::msleep(10);
    }
}
