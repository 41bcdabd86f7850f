/*
 * Kills an inbox importer process with SIGKILL at a random moment while six pictures arrive in the
 * scan folder. It then restarts the importer to empty the inbox, and repeats this ten times. Each
 * picture carries its index in its first pixel, so the stored DICOM files can be counted per
 * picture. Every picture must be either stored exactly once or waiting in scans/failed, and the
 * inbox and store must hold no leftovers. The instance UIDs in the image rows of local.mdb must
 * match, as a set, those read from the image files.
 */
#include "support/images/PictureFiles.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "database/PatientDatabase.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Sets both how many pictures are written and the index range the read-back accepts, so the
// first-pixel tags run from 1000 to 1000 + Pictures - 1.
constexpr int Pictures = 6;

// A picture that says which one it is in its first pixel.
void writeNumberedPicture(const QString& path, int number)
{
    test::Samples samples = test::patternSamples(900, 900, 1, 4000);
    // Picture 3, for example, gets 1003; the check later subtracts 1000 to learn which picture a
    // stored file came from.
    samples.values[0] = std::uint16_t(1000 + number);
    test::writeTiff(path, samples, {16, false, false, 1, 0});
}

bool runImporter(QProcess& importer, const test::TestStation& station, bool untilEmpty)
{
    QStringList arguments{station.appFolder(), station.settingsPath()};
    if (untilEmpty)
        arguments << QStringLiteral("--until-empty");
    importer.start(QStringLiteral(INBOX_IMPORTER), arguments);
    // Succeeds only when the process starts and its first output line within 60 s is exactly
    // "ready". Without --until-empty the importer keeps watching until it is killed; with it, the
    // importer ends once the scan folder is empty.
    return importer.waitForStarted() && importer.waitForReadyRead(60000) && importer.readLine().trimmed() == "ready";
}

}  // namespace

TEST(ImportInterrupted, AfterKill9AtAnyMomentEveryPictureIsImportedOnceOrWaitsInFailedAndEveryFileHasItsRow)
{
    // A fixed seed makes the kill delays the same on every run of the test, so a failing delay can
    // be reproduced from the trace message.
    QRandomGenerator random(20261213);
    for (int run = 0; run < 10; ++run) {
        test::TestStation station;
        QFile::copy(test::builtStationFolder() + "/defaultlocal.mdb", station.path("station/defaultlocal.mdb"));
        QProcess importer;
        ASSERT_TRUE(runImporter(importer, station, false)) << importer.readAllStandardError().toStdString();

        // The pictures appear whole, as an acquisition program that renames would deliver them.
        QDir().mkpath(station.path("staging"));
        for (int i = 0; i < Pictures; ++i) {
            const QString staged = station.path(QStringLiteral("staging/p%1.tif").arg(i));
            writeNumberedPicture(staged, i);
            QFile::rename(staged, station.path(QStringLiteral("station/scans/p%1.tif").arg(i)));
        }
        // The kill comes 0 to 2499 ms after the last picture lands, so runs stop the importer at
        // different points of its imports.
        const int delay = int(random.bounded(2500));
        QThread::msleep(delay);
        importer.kill();  // SIGKILL
        // Waiting for the dead process keeps the restart from overlapping it.
        importer.waitForFinished();

        QProcess restarted;
        // The restart must itself deal with whatever the kill interrupted; 120 s bounds how long
        // it may take to empty the inbox.
        ASSERT_TRUE(runImporter(restarted, station, true));
        ASSERT_TRUE(restarted.waitForFinished(120000));
        SCOPED_TRACE(QStringLiteral("run %1, killed after %2 ms").arg(run).arg(delay).toStdString());

        const QString store = station.path("station/dcmImg/");
        const QStringList files = QDir(store).entryList({"*.dcm"}, QDir::Files);
        QList<int> imported(Pictures, 0);
        QSet<QString> fileUids;
        for (const QString& file : files) {
            const ToolkitImage image = ToolkitImage::readDicom(store + file);
            fileUids.insert(image.instanceUid());
            // The first pixel gives the picture index back: a value of 1004 means picture 4, and
            // anything outside 0 to 5 is a file the test never wrote.
            const int number = image.pixels().frame16()[0] - 1000;
            ASSERT_TRUE(number >= 0 && number < Pictures) << file.toStdString();
            ++imported[number];
        }
        const QStringList failed = QDir(station.path("station/scans/failed")).entryList(QDir::Files);
        for (int i = 0; i < Pictures; ++i) {
            const bool waits = failed.contains(QStringLiteral("p%1.tif").arg(i));
            // Exactly one of two outcomes is allowed per picture: stored once and absent from
            // failed, or not stored and waiting in failed. A duplicate import or a picture found
            // in both places fails.
            EXPECT_TRUE((imported[i] == 1 && !waits) || (imported[i] == 0 && waits))
                << "picture " << i << ": imported " << imported[i] << " times, in failed: " << waits;
        }
        // QDir::Files excludes the failed subfolder, so only files lying directly in the inbox
        // count here.
        EXPECT_TRUE(QDir(station.path("station/scans")).entryList(QDir::Files).isEmpty());
        // Any *.partial file in the store would be a write cut short by the kill that was left
        // behind.
        EXPECT_TRUE(QDir(store).entryList({"*.partial"}, QDir::Files).isEmpty());

        PatientDatabase database(station.path("station/local.mdb"));
        database.OpenPatientDatabase();
        const auto rows = database.QueryPatientDatabase([](PatientDatabase& d) { return d.allImages(); });
        ASSERT_TRUE(rows.has_value());
        QSet<QString> rowUids;
        for (const ImageRecord& row : *rows)
            rowUids.insert(row.InstanceUID);
        EXPECT_EQ(rowUids, fileUids) << "every image file has its row and every row its file";
    }
}
