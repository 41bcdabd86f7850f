/*
 * Checks the scan-folder watcher against a recording importer instead of the real pipeline. Each
 * case builds an Inbox, writes files into its scans folder and calls Timer1_Timer directly, then
 * compares what the importer received, what is left in the inbox and failed folders, the status
 * texts and timer states the watcher reported, and the error log. Together the cases fix the rules
 * that a file is taken only after it stands still for a tick, that failures are moved aside and
 * logged, and that the timer is switched back on after every tick.
 */
#include "acquisition/ScanFolderWatcher.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace station;

namespace {
// Records what the watcher hands over; pictures whose content is "bad" fail.
struct RecordingImporter : InboxImporter {
    // Names in the order the watcher handed them over, so cases can compare whole lists.
    QStringList images, dicoms;
    int freeSpaceChecks = 0;
    // An empty result means failure; an unreadable file or the content "bad" gives it.
    QString ImportImage(const QString& path, const QString& name) override
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() == "bad")
            return {};
        images << name;
        // Any non-empty text is taken as success.
        return "2.25.1";
    }
    bool ImportDicom(const QString&, const QString& name) override
    {
        dicoms << name;
        // Always succeeds, so the DICOM case shows the file is removed on the watcher's own
        // account.
        return true;
    }
    void CheckFreeSpace() override { ++freeSpaceChecks; }
};

struct Inbox {
    test::TestStation station;
    RecordingImporter importer;
    ScanFolderWatcher watcher{station.context(), importer};
    QStringList timerStates;
    QStringList statusTexts;

    Inbox()
    {
        // The UI hooks only record; messageText turns a message number into "message n" so a case
        // can tell which message was shown.
        watcher.setTimerEnabled = [this](bool on) { timerStates << (on ? "on" : "off"); };
        watcher.setStatusText = [this](const QString& t) { statusTexts << t; };
        watcher.messageText = [](int n) { return QString("message %1").arg(n); };
        // After this first tick the folders exist and no file has been seen yet.
        watcher.Timer1_Timer();  // creates the folders
    }
    void drop(const QString& name, const QByteArray& content) { station.writeFile("scans/" + name, content); }
    QStringList inbox() const { return QDir(station.path("station/scans")).entryList(QDir::Files); }
    QStringList failed() const { return QDir(station.path("station/scans/failed")).entryList(QDir::Files); }
};
}  // namespace

TEST(ScanFolderWatcher, ClassifiesByTheLastExtensionWithoutCase)
{
    using C = ScanFolderWatcher::FileClass;
    // Only the last extension counts, in any case: "a.tif.done" is a Marker, and a name without
    // extension such as "DONE" can still be one; ".jpeg" is Other although ".JPG" is a Picture.
    const std::pair<const char*, C> cases[] = {
        {"a.TIF", C::Picture}, {"a.tif", C::Picture}, {"a.Tif", C::Picture}, {"a.tiff", C::Picture},
        {"a.bmp", C::Picture}, {"a.JPG", C::Picture}, {"a.jpeg", C::Other},   {"a.png", C::Other},
        {"a.dcm", C::Dicom},   {"a.tif.done", C::Marker}, {"DONE", C::Marker}, {"noext", C::Other},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ScanFolderWatcher::classify(name), expected) << name;
}

TEST(ScanFolderWatcher, ANewPictureIsConvertedAtTheSecondTickThenRemoved)
{
    Inbox box;
    box.drop("1.tif", "picture");
    box.watcher.Timer1_Timer();
    EXPECT_TRUE(box.importer.images.isEmpty());
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.importer.images, QStringList{"1.tif"});
    EXPECT_TRUE(box.inbox().isEmpty());
    // A third tick must not hand the same file over again; afterwards the status text is cleared
    // and the timer is on.
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.importer.images.size(), 1);  // never twice
    EXPECT_TRUE(box.statusTexts.contains("message 13"));
    EXPECT_EQ(box.statusTexts.last(), "");
    EXPECT_EQ(box.timerStates.last(), "on");
}

TEST(ScanFolderWatcher, AFileStillGrowingWaitsUntilItStaysUnchangedForATick)
{
    Inbox box;
    box.drop("2.bmp", "part");
    box.watcher.Timer1_Timer();
    // The size changes, so this tick counts as a first sighting and the import moves to the third
    // tick.
    box.drop("2.bmp", "part and more");  // the writer is still at it
    box.watcher.Timer1_Timer();
    EXPECT_TRUE(box.importer.images.isEmpty());
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.importer.images, QStringList{"2.bmp"});
}

TEST(ScanFolderWatcher, FailedPicturesGoToFailedWithALogLineEvenWhenTheNameIsTaken)
{
    Inbox box;
    // An older file with the same name stays unchanged; the new failure goes into failed under
    // another name, giving two files.
    box.station.writeFile("scans/failed/3.jpg", "older failure");
    box.drop("3.jpg", "bad");
    box.watcher.Timer1_Timer();
    box.watcher.Timer1_Timer();
    EXPECT_TRUE(box.inbox().isEmpty());
    EXPECT_EQ(box.failed().size(), 2);
    EXPECT_EQ(box.station.readFile("scans/failed/3.jpg"), "older failure");
    EXPECT_TRUE(box.station.readFile("Logs/Error.log").contains("-1 Import of image failed!\r\n"));
}

TEST(ScanFolderWatcher, DicomFilesAreRemovedWhateverTheImportDidAndSpaceIsChecked)
{
    Inbox box;
    box.drop("4.dcm", "DICM");
    box.watcher.Timer1_Timer();
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.importer.dicoms, QStringList{"4.dcm"});
    // Free space is checked once per DICOM file taken.
    EXPECT_EQ(box.importer.freeSpaceChecks, 1);
    EXPECT_TRUE(box.inbox().isEmpty());
    EXPECT_TRUE(box.statusTexts.contains("message 14"));
}

TEST(ScanFolderWatcher, MarkersGoOtherFilesStayEmptyFilesGoAfterStayingEmpty)
{
    Inbox box;
    box.drop("5.tif.done", "left by a failed delete");
    box.drop("6.png", "not ours");
    box.drop("7.tif", "");
    // The marker goes at the first tick, the empty TIFF only after a second tick finds it still
    // empty, and the PNG stays through any number of ticks.
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.inbox(), (QStringList{"6.png", "7.tif"}));  // marker gone at once
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.inbox(), QStringList{"6.png"});
    EXPECT_TRUE(box.importer.images.isEmpty());
    for (int i = 0; i < 3; ++i)
        box.watcher.Timer1_Timer();
    EXPECT_EQ(box.inbox(), QStringList{"6.png"});
}

TEST(ScanFolderWatcher, AnEmptyFileThatGetsItsDataIsImportedNotDeleted)
{
    Inbox box;
    box.drop("8.tif", "");
    // Becoming non-empty counts as a change, so the file waits one more tick and is then imported,
    // not deleted.
    box.watcher.Timer1_Timer();
    box.drop("8.tif", "now written");
    box.watcher.Timer1_Timer();
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.importer.images, QStringList{"8.tif"});
}

TEST(ScanFolderWatcher, MissingFoldersAreCreatedAndTheTimerAlwaysComesBack)
{
    Inbox box;
    // The whole scans tree is removed; one tick recreates it down to debug.
    QDir(box.station.path("station/scans")).removeRecursively();
    box.timerStates.clear();
    box.watcher.Timer1_Timer();
    EXPECT_TRUE(QDir(box.station.path("station/scans/debug")).exists());
    // The timer is off while the tick works and on again when it ends.
    EXPECT_EQ(box.timerStates, (QStringList{"off", "on"}));
}

TEST(ScanFolderWatcher, AFileItsWriterStillHoldsOpenWaitsHoweverLongItPauses)
{
    Inbox box;
    QFile writer(box.station.path("station/scans/slow.tif"));
    // The writer keeps the file open throughout, so only closing it lets the watcher take it.
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("first half");
    writer.flush();
    for (int i = 0; i < 4; ++i)
        box.watcher.Timer1_Timer();  // unchanged for several ticks, but still being written
    EXPECT_TRUE(box.importer.images.isEmpty());
    writer.write(" and the rest");
    writer.close();
    box.watcher.Timer1_Timer();
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.importer.images, QStringList{"slow.tif"});
}

namespace {
// Takes CAP_LEASE out of this thread's effective capabilities for a while, as
// a station running without the right to lease other users' files.
struct WithoutLeaseRight {
    // Version 3 with pid 0 addresses the calling thread and uses two data words; CAP_LEASE lies
    // below 32, so it sits in data[0].
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    bool dropped = false;
    WithoutLeaseRight()
    {
        // If the right is not in effect there is nothing to take away; dropped stays false and the
        // case fails on its assertion.
        if (::syscall(SYS_capget, &header, data) != 0 || !(data[0].effective & (1u << CAP_LEASE)))
            return;
        data[0].effective &= ~(1u << CAP_LEASE);
        // capset writes all three sets back, so permitted and inheritable stay as capget read
        // them.
        dropped = ::syscall(SYS_capset, &header, data) == 0;
    }
    // Puts back only what the constructor took.
    ~WithoutLeaseRight()
    {
        if (!dropped)
            return;
        data[0].effective |= 1u << CAP_LEASE;
        ::syscall(SYS_capset, &header, data);
    }
};
}  // namespace

TEST(ScanFolderWatcher, AFileWhoseWriterCannotBeToldMustStandStillLongerAndThatIsLoggedOnce)
{
    // Changing a file's owner and holding CAP_LEASE both need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: files of another user and the lease right are set up here";
    Inbox box;
    for (const char* name : {"a.tif", "b.tif"}) {
        box.drop(name, "picture");
        // Both files now belong to another user, and Linux lets only the owner or a holder of
        // CAP_LEASE take a lease on a file.
        ASSERT_EQ(::chown(QFile::encodeName(box.station.path(QString("station/scans/") + name)).constData(), 65534, 65534), 0);
    }
    WithoutLeaseRight withoutLease;
    ASSERT_TRUE(withoutLease.dropped);
    // For UnleasableTicks ticks the files wait; the next tick takes both, and the log line is
    // written once for the two of them.
    for (int tick = 1; tick <= ScanFolderWatcher::UnleasableTicks; ++tick)
        box.watcher.Timer1_Timer();
    EXPECT_TRUE(box.importer.images.isEmpty());
    box.watcher.Timer1_Timer();
    EXPECT_EQ(box.importer.images, (QStringList{"a.tif", "b.tif"}));
    EXPECT_EQ(box.station.readFile("Logs/Error.log").count("cannot be told (no file lease)"), 1);
}
