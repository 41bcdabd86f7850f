#include "CleanupStation.h"

#include "database/CleanupRun.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace station;
using test::CleanupStation;

namespace {
// UID-named files of the image store whose image has no row.
QStringList filesWithoutRow(CleanupStation& s)
{
    QStringList orphans;
    QDirIterator it(s.store, QDir::Files | QDir::System);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        if (s.db->countImages(name.section(QLatin1Char('.'), 0, -2)) == 0)
            orphans << name;
    }
    return orphans;
}
}  // namespace

TEST(CleanupKilled, LeavesNoRowWithoutItsFilesAndTheNextRunRemovesTheFilesLeftOver)
{
    CleanupStation s;
    for (int i = 1; i <= 1000; ++i)
        s.addImage(QStringLiteral("5.%1").arg(i), "P-1", QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(i));
    s.db->ClosePatientDatabase();

    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_ON_UNLINK));
    environment.insert(QStringLiteral("KILL_AFTER_THUMBNAILS"), QStringLiteral("333"));
    runner.setProcessEnvironment(environment);
    runner.start(QStringLiteral(CLEANUP_RUNNER), {s.appFolder()});
    ASSERT_TRUE(runner.waitForFinished(60000));
    ASSERT_EQ(runner.exitStatus(), QProcess::CrashExit);

    // After the restart: every row still has its files ...
    s.db->OpenPatientDatabase();
    const int left = s.db->countAllImages();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 1000 - 333);
    for (int i = 1; i <= 1000; ++i) {
        const QString uid = QStringLiteral("5.%1").arg(i);
        if (s.db->countImages(uid) == 1) {
            ASSERT_EQ(s.filesOf(uid), "djr") << uid.toStdString();
        }
    }
    // ... and the kill left files of removed rows behind, named in the journal.
    EXPECT_FALSE(filesWithoutRow(s).isEmpty());
    EXPECT_TRUE(QFile::exists(s.removal.journalPath()));

    // The next run, whatever its rule, first removes those files; the rows
    // left and their files stay until a rule selects them.
    CleanupRun next(*s.db, s.removal, s.context().logger);
    QSignalSpy finished(&next, &CleanupRun::finished);
    next.start(CleanupRule::Archived, {}, false);
    if (next.isRunning()) {
        ASSERT_TRUE(finished.wait(20000));
    }
    s.db->OpenPatientDatabase();
    EXPECT_EQ(filesWithoutRow(s), QStringList());
    EXPECT_EQ(s.db->countAllImages(), left);
    EXPECT_EQ(s.filesOf(QStringLiteral("5.1000")), "djr");
    EXPECT_FALSE(QFile::exists(s.removal.journalPath()));
}
