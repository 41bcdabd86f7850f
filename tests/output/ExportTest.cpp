/*
 * Tests the station's three export paths against real files: the slider-to-JPEG-quality mapping
 * and its presets, DICOM export of a shown image, and the mail job that packs JPEGs into a ZIP
 * beside subject and message texts. The helpers above the tests read files and ZIP entries back,
 * so the tests compare bytes. MailStation pairs a throwaway station with a MailExportJob that
 * writes into that station's export folder. The mail tests store their images with storedImage
 * before calling send.
 */
#include "OutputImages.h"
#include "core/SettingsStore.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "output/DicomExport.h"
#include "output/ExportQuality.h"
#include "output/MailExportJob.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <zip.h>

using namespace station;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares the same as an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a ZIP archive by name, read back through libzip.
QMap<QString, QByteArray> zipEntries(const QString& archivePath)
{
    QMap<QString, QByteArray> entries;
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open. Any open failure yields
    // an empty map, which then fails the key comparisons in the tests.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The buffer is sized from the entry's stat before reading. An entry that cannot be
        // opened, or reads short, is stored as an empty array so that its byte comparison fails.
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, bytes.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        entries.insert(QString::fromUtf8(stat.name), read == zip_int64_t(stat.size) ? bytes : QByteArray());
    }
    zip_close(archive);
    return entries;
}

struct MailStation {
    test::TestStation station;
    // Built after station because it is declared after it, so the station's logger and export
    // folder already exist when the job is constructed.
    MailExportJob job{station.context().logger, station.context().folders.exportFolder()};

    // A stored image file in the image store, as the strip lists them.
    QString storedImage(const QString& uid, int rotation = 0)
    {
        // The rotation is written into the file as an attribute, so the job has to apply it when
        // packing. mkpath runs before writeDicom so that the target folder exists.
        ToolkitImage image = test::patientImage(uid);
        image.setAttribute(tag::Rotation, rotation);
        const QString path = station.path("station/dcmImg/" + uid + ".dcm");
        QDir().mkpath(station.path("station/dcmImg"));
        image.writeDicom(path);
        return path;
    }
    // What the job must have packed for a stored image: its picture as the strip shows it.
    QByteArray expectedPicture(const QString& path, int quality)
    {
        // Reads the stored file back and restores its saved display state before encoding. The
        // bytes therefore match only if the job renders the image the same way at the same
        // quality. Each call overwrites expected.jpg.
        ToolkitImageList list;
        list.read(path);
        ToolkitImage image = list.item(1);
        image.restoreDisplayState();
        const QString picture = station.path("expected.jpg");
        image.writeJpeg(picture, quality);
        return readAll(picture);
    }
    QString errorLog() const { return QString::fromUtf8(station.readFile("Logs/Error.log")); }
};

}  // namespace

TEST(ExportQuality, SliderPositionsGiveTheJpegQualityAndSelectTheirPreset)
{
    // The expected qualities step by 100/12 per slider position, rounded: position 2 gives 16.7
    // and so 17, and position 7 gives 58.3 and so 58.
    struct Case {
        int slider;
        int quality;
        int preset;  // with "Medium" (1) selected before
    } cases[] = {{0, 0, 1},  {2, 17, 1},  {3, 25, 0},  {4, 33, 0},  {5, 42, 1},  {7, 58, 1},
                 {8, 67, 2}, {9, 75, 2},  {10, 83, 3}, {11, 92, 3}, {12, 100, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExportQuality::jpegQuality(c.slider), c.quality) << c.slider;
        EXPECT_EQ(ExportQuality::presetForSlider(c.slider, 1), c.preset) << c.slider;
    }
    // Each preset moves the slider to a position that selects it again.
    for (int preset = 0; preset < ExportQuality::PresetCount; ++preset)
        EXPECT_EQ(ExportQuality::presetForSlider(ExportQuality::presets()[preset].sliderPosition, 0), preset);
    // The default preset sits at position 10, which by the table above gives quality 83 and
    // selects preset 3.
    EXPECT_EQ(ExportQuality::presets()[ExportQuality::DefaultPreset].sliderPosition, 10);
}

TEST(DicomExport, ChosenNamesEndInDcmAndTheFileHoldsTheImageAsShown)
{
    struct Case {
        const char* chosen;
        const char* written;
    } names[] = {{"/tmp/a.dcm", "/tmp/a.dcm"}, {"/tmp/a.DCM", "/tmp/a.DCM"}, {"/tmp/a.Dcm", "/tmp/a.Dcm"},
                 {"/tmp/a", "/tmp/a.dcm"}, {"/tmp/a.dcm.txt", "/tmp/a.dcm.txt.dcm"}};
    // A .dcm ending is recognised regardless of case; only a name without one gets .dcm appended.
    // a.dcm.txt ends in .txt and so becomes a.dcm.txt.dcm.
    for (const auto& c : names)
        EXPECT_EQ(DicomExport::targetPath(c.chosen), c.written) << c.chosen;

    test::TestStation station;
    ToolkitImage image = test::patientImage("1.2.3.44");
    EXPECT_EQ(DicomExport::defaultFileName(image), "1.2.3.44.dcm");
    // These display changes exist only in memory and must still reach the file: rotation 1 and
    // window width 1234 are read back as attributes below.
    image.display().rotation = 1;
    image.display().windowWidth = 1234;
    const QString path = station.path("out/Exported.DCM");
    QDir().mkpath(station.path("out"));
    DicomExport exporter(station.context().logger);
    ASSERT_TRUE(exporter.write(image, path));
    const ToolkitImage back = ToolkitImage::readDicom(path);
    EXPECT_EQ(back.instanceUid(), "1.2.3.44");
    EXPECT_EQ(back.attributeInt(tag::Rotation), 1);
    EXPECT_EQ(back.attributeInt(tag::WindowWidth), 1234);
    // patientImage sets family name Müller and given name Anna, which come back joined by the
    // DICOM ^ separator.
    EXPECT_EQ(back.patientName(), "Müller^Anna");
    // The shown image itself is left as it was.
    EXPECT_FALSE(image.hasAttribute(tag::Rotation));

    // A UID unfit for a file name is not offered as one.
    image.setInstanceUid("../1.2");
    EXPECT_EQ(DicomExport::defaultFileName(image), "image.dcm");
    // A file that cannot be written is a logged failure, not a silent one.
    EXPECT_FALSE(exporter.write(image, station.path("missing/folder/x.dcm")));
    EXPECT_TRUE(QString::fromUtf8(station.readFile("Logs/Error.log")).contains("MainForm ExportDicom"));
}

TEST(MailExportJob, PacksOnePicturePerImageNamedByUidWithTheTextsBesideIt)
{
    // The damaged path is placed between the two good ones, so the test also shows that one
    // failure does not stop the image after it.
    MailStation s;
    const QString first = s.storedImage("1.2.826.0.1.1", 1);
    const QString second = s.storedImage("1.2.826.0.1.2");
    const QString damaged = s.station.path("station/dcmImg/1.2.826.0.1.3.dcm");
    s.station.writeFile("dcmImg/1.2.826.0.1.3.dcm", "DICM but not really");
    QSignalSpy progress(&s.job, &MailExportJob::progressChanged);

    // Slider position 3 maps to quality 25, the value that expectedPicture uses below.
    const int quality = ExportQuality::jpegQuality(3);
    const auto result = s.job.send({first, damaged, second}, quality, "Röntgen Hand – Åsa", "Zeile 1\nZeile 2 €");

    EXPECT_EQ(result.zip, MailExportJob::ZipOutcome::Packed);
    EXPECT_TRUE(result.mailReady);
    // The folder is named from the job's clock to the second as yyyyMMddhhmmss, which is 14
    // characters; the fixed-clock test below shows 20240315090507.
    EXPECT_EQ(QDir(result.folder).dirName().size(), 14);
    // Comparing absolute paths checks that the job folder sits directly under the station's Export
    // folder.
    EXPECT_EQ(QFileInfo(result.folder).absolutePath(), QFileInfo(s.station.path("station/Export")).absoluteFilePath());
    // The folder holds the archive and the texts; the pictures went into the archive.
    EXPECT_EQ(QDir(result.folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"images.zip", "message.txt", "subject.txt"}));
    const auto entries = zipEntries(result.folder + "/images.zip");
    // QMap keeps its keys sorted, and the damaged 1.2.826.0.1.3 has no entry.
    EXPECT_EQ(entries.keys(), (QStringList{"1.2.826.0.1.1.jpg", "1.2.826.0.1.2.jpg"}));
    // The first image was stored with rotation 1, so a match shows that the job applied the stored
    // display state.
    EXPECT_EQ(entries.value("1.2.826.0.1.1.jpg"), s.expectedPicture(first, 25));
    EXPECT_EQ(entries.value("1.2.826.0.1.2.jpg"), s.expectedPicture(second, 25));
    // A quality-100 encoding must differ, which shows that the job really used the quality
    // argument.
    EXPECT_NE(entries.value("1.2.826.0.1.2.jpg"), s.expectedPicture(second, 100));

    // UTF-8, one CR LF, nothing else.
    EXPECT_EQ(readAll(result.folder + "/subject.txt"), QString("Röntgen Hand – Åsa\r\n").toUtf8());
    // The message's own \n stays as written; only the single trailing CR LF is added.
    EXPECT_EQ(readAll(result.folder + "/message.txt"), QString("Zeile 1\nZeile 2 €\r\n").toUtf8());

    // The damaged image is skipped with a log line; progress counts every path.
    EXPECT_TRUE(s.errorLog().contains("ExportForm ExportJPEG"));
    // Three paths give four emissions: a start at 0 of 3, then one per path including the damaged
    // one, ending at 3 of 3.
    ASSERT_EQ(progress.size(), 4);
    EXPECT_EQ(progress.first(), (QList<QVariant>{0, 3}));
    EXPECT_EQ(progress.last(), (QList<QVariant>{3, 3}));
}

TEST(MailExportJob, TwoJobsInTheSameSecondKeepTheirOwnFolders)
{
    MailStation s;
    const QDateTime moment(QDate(2024, 3, 15), QTime(9, 5, 7));
    // A fixed clock makes both jobs ask for the same folder name within one second.
    s.job.setClock([&] { return moment; });
    const QString a = s.storedImage("1.2.826.0.2.1");
    const QString b = s.storedImage("1.2.826.0.2.2");

    const auto first = s.job.send({a}, 100, "first", "");
    const auto second = s.job.send({b}, 100, "second", "");
    ASSERT_TRUE(first.mailReady);
    ASSERT_TRUE(second.mailReady);
    EXPECT_EQ(QDir(first.folder).dirName(), "20240315090507");
    // The second job gets -2 appended rather than reusing the first job's folder.
    EXPECT_EQ(QDir(second.folder).dirName(), "20240315090507-2");
    EXPECT_EQ(zipEntries(first.folder + "/images.zip").keys(), QStringList{"1.2.826.0.2.1.jpg"});
    EXPECT_EQ(zipEntries(second.folder + "/images.zip").keys(), QStringList{"1.2.826.0.2.2.jpg"});
    // The first job's subject is unchanged after the second job, so each job writes only into its
    // own folder.
    EXPECT_EQ(readAll(first.folder + "/subject.txt"), "first\r\n");
}

TEST(MailExportJob, WithoutAnArchiveNoMailIsPrepared)
{
    MailStation s;
    // Nothing readable: nothing packed.
    s.station.writeFile("dcmImg/1.2.3.dcm", "garbage");
    // A file that cannot be read as DICOM yields no picture, so there is nothing to pack.
    const auto nothing = s.job.send({s.station.path("station/dcmImg/1.2.3.dcm")}, 50, "s", "m");
    EXPECT_EQ(nothing.zip, MailExportJob::ZipOutcome::NothingPacked);
    EXPECT_FALSE(nothing.mailReady);
    // No texts are written when no archive exists, so the folder never holds a half-made mail.
    EXPECT_FALSE(QFile::exists(nothing.folder + "/subject.txt"));

    // A picture gone before packing: the archive fails, with libzip's reason logged.
    const QString folder = s.job.createJobFolder();
    EXPECT_EQ(s.job.CreateZIP(folder, {folder + "/1.2.9.jpg"}), MailExportJob::ZipOutcome::Failed);
    EXPECT_FALSE(s.job.zipError().isEmpty());
    // A failed archive leaves no partial images.zip behind.
    EXPECT_FALSE(QFile::exists(folder + "/images.zip"));
    EXPECT_TRUE(s.errorLog().contains("ExportForm CreateZIP"));
}
