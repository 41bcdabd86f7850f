/*
 * Tests start copies of the built station executable as separate processes on a temporary station
 * and watch them from outside. They look at files appearing in the station folder, a snapshot of
 * all entries with sizes and modification times, exit codes, running state, another started
 * process and window titles on a private X server. StationProcess keeps every process it starts
 * and kills them on destruction, so a failing test leaves none running.
 */
#include "core/ProcessUtils.h"
#include "core/StationIdentity.h"
#include "support/TestStation.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace station;

namespace {
// A copy of the built executable in a temporary station folder: the folder of
// the executable is the station folder.
class StationProcess {
public:
    explicit StationProcess(test::TestStation& station) : station_(station)
    {
        exe_ = station.path("station/corvana-scan");
        QFile::copy(test::builtStationFolder() + "/corvana-scan", exe_);
    }
    ~StationProcess()
    {
        // Each process is killed and given up to 2 s to end.
        for (auto& p : processes_) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
    // display: an X display to show the windows on; offscreen without one.
    QProcess& start(const QString& display = QString())
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a display the windows are drawn offscreen; with one they go to that X display.
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
        }
        // The child's config home is set one level above the settings file's folder, so the child
        // reads the settings the test wrote through the store.
        env.insert("XDG_CONFIG_HOME", QFileInfo(station_.settingsPath()).dir().absolutePath() + "/..");
        p->setProcessEnvironment(env);
        p->start(exe_, {});
        p->waitForStarted();
        // The processes are held by unique_ptr, so the returned reference stays valid when the
        // vector grows.
        processes_.push_back(std::move(p));
        return *processes_.back();
    }
    bool waitFor(const QString& relative, int ms) const
    {
        QElapsedTimer t;
        t.start();
        // Checks every 50 ms whether the path below the station folder exists.
        while (t.elapsed() < ms) {
            if (QFileInfo::exists(station_.path("station/" + relative)))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    QStringList snapshot() const
    {
        QStringList entries;
        // Hidden entries are included and sizes and millisecond times recorded, so any write
        // shows. Sorting makes the comparison independent of directory order.
        QDirIterator it(station_.path("station"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            entries << it.filePath() + " " + QString::number(it.fileInfo().size()) + " "
                           + it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
        }
        entries.sort();
        return entries;
    }

private:
    test::TestStation& station_;
    QString exe_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};
}  // namespace

TEST(SingleInstance, SecondStartRaisesTheFirstAndEndsWithoutTouchingAnything)
{
    test::TestStation station;
    station.context().store.setText("Scanner", "Debug", "1");
    StationProcess run(station);
    QProcess& first = run.start();
    ASSERT_TRUE(run.waitFor("scans/failed", 10000)) << "the first station did not finish loading";
    // The pause lets the first station finish writing before the snapshot.
    QThread::msleep(300);
    const QStringList before = run.snapshot();
    const QByteArray settingsBefore = [&] {
        QFile f(station.settingsPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    QProcess& second = run.start();
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first one logs that it was asked to come to the front.
    ASSERT_TRUE(run.waitFor("Logs/Debug.log", 5000));
    EXPECT_TRUE(station.readFile("Logs/Debug.log").contains("Raised by a second start"));
    QStringList after = run.snapshot();
    // Logs are dropped from both snapshots, because the first station logs the raise there.
    after.removeIf([](const QString& e) { return e.contains("/Logs"); });
    QStringList expected = before;
    expected.removeIf([](const QString& e) { return e.contains("/Logs"); });
    EXPECT_EQ(after, expected);
    QFile f(station.settingsPath());
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), settingsBefore);
}

TEST(SingleInstance, ALockLeftByACrashedStationDoesNotBlockTheNextStart)
{
    test::TestStation station;
    StationProcess run(station);
    QProcess& first = run.start();
    ASSERT_TRUE(run.waitFor("scans/failed", 10000));
    first.kill();  // SIGKILL: no clean-up of lock or socket
    first.waitForFinished();

    QProcess& next = run.start();
    // The next start must still be running after 3.5 s; if it ended, the stale lock or socket
    // stopped it.
    EXPECT_FALSE(next.waitForFinished(3500)) << "the next start ended instead of running";
    EXPECT_EQ(next.state(), QProcess::Running);
}

TEST(LocalWorklistImport, StartUpStartsTheBuiltImportProgram)
{
    test::TestStation station;
    station.context().store.setText("Worklist", "ImportLocalGDT", "1");
    QDir().mkpath(station.path("station/gdt"));
    const QString program = station.path("station/gdt/zevirev");
    QFile::copy(test::builtStationFolder() + "/gdt/zevirev", program);
    QFile::copy(test::builtStationFolder() + "/gdt/worklist.dat", station.path("station/gdt/worklist.dat"));
    StationProcess run(station);
    run.start();
    // The folder gdt/in appearing is taken as the sign that the import program ran.
    ASSERT_TRUE(run.waitFor("gdt/in", 10000)) << "the import program did not start";
    const qint64 import = ProcessUtils::FindProcessByPath(program);
    EXPECT_GT(import, 0);
    EXPECT_FALSE(station.readFile("Logs/Error.log").contains(("File not found: " + program).toUtf8()));
    // The import program is ended here so it does not outlive the test.
    EXPECT_TRUE(ProcessUtils::TerminateProcess(import));
}

TEST(StationWindow, TheWindowManagerSeesTheTitleWithTheStationsNameOnce)
{
    // A display of the test's own, as the radiographer's desktop shows the title.
    QProcess xvfb;
    // With -displayfd 1, Xvfb prints the display number it chose on standard output once it is
    // ready.
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-ac"});
    if (!xvfb.waitForStarted(5000))
        GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(xvfb.waitForReadyRead(10000));
    const QString display = ":" + QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();

    test::TestStation station;
    StationProcess run(station);
    run.start(display);
    QString titles;
    QElapsedTimer waited;
    waited.start();
    // Every 200 ms the window tree is listed, for up to 15 s, until its output contains "Version".
    while (waited.elapsed() < 15000 && !titles.contains("Version")) {
        QThread::msleep(200);
        QProcess tree;
        tree.start("xwininfo", {"-root", "-tree", "-display", display});
        tree.waitForFinished(5000);
        titles = QString::fromLocal8Bit(tree.readAllStandardOutput());
    }
    const QString title = "Corvana-Scan " + StationIdentity::versionText();
    EXPECT_TRUE(titles.contains("\"" + title + "\"")) << titles.toStdString();
    // The quoted title must appear exactly, and no title may continue with a space after it, which
    // would show the name repeated.
    EXPECT_FALSE(titles.contains(title + " ")) << titles.toStdString();
    xvfb.terminate();
    xvfb.waitForFinished(3000);
}
