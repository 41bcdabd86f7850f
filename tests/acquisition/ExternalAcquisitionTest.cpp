/*
 * Tests how the station runs an external acquisition program and picks up the picture it writes. A
 * target is a unique numeric .TIF name in the scan folder. The command line is the configured
 * program text and the target joined by one blank with no quoting, so a target path containing a
 * blank reaches the program as two arguments; a recording shell script shows this. A program named
 * without a folder is taken from the station folder when it exists there and is otherwise looked
 * up along PATH, and a failed launch is logged. The simulator tests follow a picture from
 * XRayAcquisition through the inbox into a stored DICOM image, and compare its pixels with a
 * direct run of the simulator.
 */
#include "PipelineStation.h"
#include "acquisition/ExternalAcquisition.h"
#include "acquisition/XRayAcquisition.h"
#include "core/RegistryImport.h"
#include "dicom_toolkit/DicomTags.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Options are appended to this path after a blank, so the result can serve directly as a ScanPath
// setting or as the program part of a command line.
QString simulator() { return test::builtStationFolder() + QStringLiteral("/acquire-sim"); }

// Polls every 20 ms until the file exists or the deadline of ms milliseconds (20 s by default)
// expires. The result comes from a final existence check, so a file that appears just as the
// deadline runs out still counts.
bool waitForFile(const QString& path, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    return QFileInfo::exists(path);
}

// A program that writes the arguments it was given, one a line, beside itself.
QString argumentRecorder(const QString& folder)
{
    const QString path = folder + QStringLiteral("/record-arguments");
    QFile script(path);
    // The script writes arguments.tmp and then renames it to arguments, so waitForFile only ever
    // sees a complete list. If the open fails, the path is still returned and the later start or
    // wait fails instead.
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/arguments.tmp\"\n"
                     "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments\"\n");
    script.close();
    // Owner read, write and execute let the process run the script directly through its #! line.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

TEST(ExternalAcquisition, TargetIsANewDotlessUidWithTifInTheInbox)
{
    const QString first = ExternalAcquisition::targetPath("/station/scans");
    const QString second = ExternalAcquisition::targetPath("/station/scans");
    // The name must be 5 to 64 digits with an upper-case .TIF extension, directly in the given
    // folder, and two calls must give different names.
    const QRegularExpression name("^/station/scans/[0-9]{5,64}\\.TIF$");
    EXPECT_TRUE(name.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
}

TEST(ExternalAcquisition, CommandLineIsUnquotedSoABlankInThePathSplitsIt)
{
    QTemporaryDir dir;
    const QString appFolder = dir.filePath("my station");
    QDir().mkpath(appFolder + "/scans");
    const QString program = argumentRecorder(appFolder);
    const QString target = ExternalAcquisition::targetPath(appFolder + "/scans");
    // commandLine only joins its parts with a blank, for example "<appFolder>/record-arguments
    // --fast" + " " + "<appFolder>/scans/<digits>.TIF", leaving both blanks in "my station"
    // unprotected.
    const QString line = ExternalAcquisition::commandLine(program + " --fast", target);
    EXPECT_EQ(line, program + " --fast " + target);

    Logger logger(appFolder);
    const ExternalAcquisition acquisition(logger, appFolder);
    // Quoted: a program whose own path has a blank is still found.
    ASSERT_TRUE(acquisition.start("\"" + program + "\" " + target));
    ASSERT_TRUE(waitForFile(appFolder + "/arguments"));
    QFile recorded(appFolder + "/arguments");
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
    // The target is split in two: the folder path up to "my", and "station/scans/<name>" as a
    // second argument.
    EXPECT_EQ(arguments, QStringList({dir.filePath("my"), "station/scans/" + QFileInfo(target).fileName()}));
}

TEST(ExternalAcquisition, AProgramWithoutFolderIsTheStationsOwnOrLogged)
{
    QTemporaryDir dir;
    const QString appFolder = dir.path();
    argumentRecorder(appFolder);
    Logger logger(appFolder);
    const ExternalAcquisition acquisition(logger, appFolder);
    // The first word names a file in the app folder, so it is prefixed with that folder. The
    // remaining words become separate arguments.
    EXPECT_EQ(acquisition.programAndArguments("record-arguments a b"),
              QStringList({appFolder + "/record-arguments", "a", "b"}));
    EXPECT_EQ(acquisition.programAndArguments("sh -c x").first(), "sh");  // not the station's: along PATH

    // start returns false when the program cannot be launched. The log entry holds both the
    // click-handler label and the program name.
    EXPECT_FALSE(acquisition.start("no-such-acquisition-program " + appFolder + "/scans/1.TIF"));
    QFile log(logger.errorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("MainForm cmdTouchXRay_Click"));
    EXPECT_TRUE(text.contains("no-such-acquisition-program"));
}

// The simulator as the station's acquisition program: its picture arrives
// under the target name, whole, and becomes an image with exactly its pixels
// and the detector's pixel pitch.
TEST(ExternalAcquisition, TheSimulatorsExposureBecomesAnImageOfTheCurrentPatient)
{
    // The seed makes the picture repeatable, so the direct run further down can reproduce it byte
    // for byte. The pitch should come back as PixelSpacing.
    const QString options = " --delay 200 --size 800x960 --pitch 0.25 --seed 11";
    test::PipelineStation s([&](SettingsStore& store) {
        // IsArray "-1" together with this ScanPath makes acquire() report
        // Started::ExternalProgram.
        store.setText("Scanner", "IsArray", "-1");
        store.setText("Scanner", "ScanPath", simulator() + options);
    });
    ScannerSource scanner(s.ctx.store, s.ctx.logger);
    XRayAcquisition xray(s.ctx.settings, s.ctx.folders, s.ctx.logger, scanner);
    ASSERT_EQ(xray.acquire(), XRayAcquisition::Started::ExternalProgram);
    // Written under a temporary name the watcher leaves alone, then renamed.
    QDeadlineTimer deadline(20000);
    // Loops until the inbox holds a name that does not end in .partial, or 20 s pass.
    while ((s.inbox().isEmpty() || s.inbox().first().endsWith(".partial")) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(s.inbox().size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9]+\\.TIF$").match(s.inbox().first()).hasMatch()) << s.inbox().first().toStdString();
    // One pipeline tick imports the picture, empties the inbox and stores exactly one image with
    // the current patient's ID.
    s.tick();
    EXPECT_TRUE(s.inbox().isEmpty());
    ASSERT_EQ(s.stored().size(), 1);
    const ToolkitImage image = ToolkitImage::readDicom(s.ctx.settings.ImageStore + s.stored().first());
    ASSERT_TRUE(image.hasPixels());
    EXPECT_EQ(image.patientId(), "4711");
    EXPECT_EQ(image.width(), 800);
    EXPECT_EQ(image.height(), 960);
    EXPECT_NEAR(image.attributeReal(tag::PixelSpacing), 0.25, 1e-4);

    // The same exposure again, written straight to a file, is the reference.
    QTemporaryDir dir;
    const QString reference = dir.filePath("reference.tif");
    // The same options, split into words, with the reference path added as the last argument. Exit
    // code 0 is required before the pictures are compared.
    ASSERT_EQ(QProcess::execute(simulator(), QProcess::splitCommand(options.trimmed()) << reference), 0);
    ToolkitImage expected;
    expected.importPicture(reference);
    const ToolkitPixels a = image.pixels();
    const ToolkitPixels b = expected.pixels();
    ASSERT_EQ(a.bitsAllocated, 16);
    ASSERT_EQ(a.frameBytes(), b.frameBytes());
    // Comparing frameBytes bytes with memcmp requires the stored 16-bit pixels to be identical to
    // the imported reference.
    EXPECT_EQ(std::memcmp(a.data, b.data, a.frameBytes()), 0);
    // Air at the edge near the detector's dark offset; the femur shaft 8 cm
    // above the joint far above it.
    const quint16* pixels = a.frame16();
    // Pixels are indexed as row * 800 + column. Row 10, column 5 lies at the left edge; row 160,
    // column 392 lies near the middle of the 800-pixel width.
    const quint16 air = pixels[10 * 800 + 5];
    EXPECT_LT(air, 800);
    EXPECT_GT(pixels[160 * 800 + 392], air + 4000);
}

TEST(ExternalAcquisition, TheSimulatorJoinsAnUnquotedTargetWithBlanksAgain)
{
    QTemporaryDir dir;
    const QString appFolder = dir.filePath("my station");
    QDir().mkpath(appFolder + "/scans");
    Logger logger(appFolder);
    const ExternalAcquisition acquisition(logger, appFolder);
    const QString target = ExternalAcquisition::targetPath(appFolder + "/scans");
    // The target sits in "my station" and is passed unquoted, so the simulator receives it as two
    // pieces. The check below shows that the single file written has exactly the target's name.
    ASSERT_TRUE(acquisition.start(ExternalAcquisition::commandLine(simulator() + " --delay 0 --size 64x64", target)));
    ASSERT_TRUE(waitForFile(target));
    EXPECT_EQ(QDir(appFolder + "/scans").entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
}

// What a new user gets from the built station: its one-time settings import
// makes the simulator beside the executable the acquisition program.
TEST(ExternalAcquisition, TheBuiltStationAcquiresWithItsSimulator)
{
    test::TestStation station;
    StationContext& ctx = station.context();
    // importFile returns how many values it imported from tiff.reg; a positive count means the
    // file was read.
    ASSERT_GT(RegistryImport::importFile(test::builtStationFolder() + "/tiff.reg", ctx.store), 0);
    SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
    EXPECT_TRUE(ctx.settings.IsArray);
    const ExternalAcquisition acquisition(ctx.logger, test::builtStationFolder());
    const QString target = ExternalAcquisition::targetPath(ctx.folders.scanFolder());
    // The ScanPath from the imported settings, combined with a target, resolves against the built
    // station folder given to this ExternalAcquisition, yielding the simulator's full path
    // followed by the target.
    EXPECT_EQ(acquisition.programAndArguments(ExternalAcquisition::commandLine(ctx.settings.ScanPath, target)),
              QStringList({simulator(), target}));
}
