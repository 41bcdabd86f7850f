/*
 * Tests ImageEnhancement and EnhancementPreview by running the enhancement program built beside
 * the station inside a temporary station folder. EnhancementStation loads the settings and lets a
 * test change them. It then creates the start folders and copies the shipped global and Hand
 * parameter files for three strengths, so the program finds its inputs. Each test builds an image
 * with shownImage and runs it, through enhanceAndWait or through enhance directly. It then checks
 * the job file edge.def line by line, the scan inbox, the export copy, the error log or the
 * preview results.
 */
#include "core/SettingsPersistence.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "enhancement/EnhancementJob.h"
#include "enhancement/EnhancementParameters.h"
#include "support/TestStation.h"
#include "support/images/TestImages.h"
#include "viewing/EnhancementPreview.h"
#include "viewing/ImageEnhancement.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace station;

namespace {

// A station folder with the shipped Hand parameters, the strength files and
// the enhancement program built beside the station.
struct EnhancementStation {
    // Members are built in declaration order, so folder must stay above ctx for the reference to
    // bind to a context that already exists.
    test::TestStation folder;
    StationContext& ctx = folder.context();

    explicit EnhancementStation(const std::function<void(Settings&)>& configure = {})
    {
        // Settings are loaded before configure runs, so a test's changes override the stored
        // values instead of being replaced by them.
        SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
        if (configure)
            configure(ctx.settings);
        // The start folders are created after configure, so a changed ImageStore is the one that
        // gets used.
        ctx.folders.createStartFolders(ctx.settings.ImageStore);
        const QString shipped = test::sourceFolder() + "/data/station";
        QDir().mkpath(ctx.folders.lutFolder() + "/Hand");
        // Strengths 0 to 2 each have a global file in the app folder and a parameter file under
        // LUT/Hand.
        for (int s = 0; s < 3; ++s) {
            QFile::copy(shipped + "/" + EnhancementParameters::globalFileName(s),
                        ctx.AppFolder + "/" + EnhancementParameters::globalFileName(s));
            QFile::copy(shipped + "/LUT/Hand/" + EnhancementParameters::parameterFileName(s),
                        ctx.folders.lutFolder() + "/Hand/" + EnhancementParameters::parameterFileName(s));
        }
    }

    // A shown image: 12-bit step, display presets and the original marker,
    // a Modality LUT Sequence, turned a quarter.
    ToolkitImage shownImage(const QString& rawName = {}) const
    {
        // The image is 96 wide and 64 high, with 1000 in the left half and 3000 in the right;
        // after the quarter turn the copy is expected to be 64 x 96.
        ToolkitImage image = test::greyImage(96, 64, [](int x, int) { return x < 96 / 2 ? 1000 : 3000; });
        image.setStudyUid(NewUID());
        image.setSeriesUid(NewUID());
        image.setInstanceUid(NewUID());
        image.setAttribute(tag::SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");
        image.setAttribute(tag::Modality, "CR");
        image.setAttribute(tag::EdgeStrength, 1.8);
        image.setAttribute(tag::EdgeLength, 3);
        // The stored rotation and the display rotation set below are both 1; the copy must come
        // out turned and without these attributes.
        image.setAttribute(tag::Rotation, 1);
        image.setAttribute(tag::FlipState, 0);
        image.setAttribute(tag::OriginalMarker, "Original");
        // The Modality LUT sequence stays in the input copy unless the Modality LUT switch is on,
        // as the next test checks.
        image.setItemAttribute(tag::ModalityLUTSequence, 1, tag::ModalityLUTType, "US");
        // With a raw name, the job takes the detector raw file from ImageStore as its input
        // instead of the export copy.
        if (!rawName.isEmpty())
            image.setAttribute(tag::DetectorRawFileName, rawName);
        image.display().rotation = 1;
        return image;
    }

    // Runs one command to its end; true when the program finished.
    bool enhanceAndWait(ImageEnhancement& enhancement, const ToolkitImage& image, int strength = 1)
    {
        // The spies are attached before enhance, so a signal emitted during that call is still
        // counted.
        QSignalSpy finished(&enhancement, &ImageEnhancement::finished);
        QSignalSpy failed(&enhancement, &ImageEnhancement::failed);
        // A command refused at the start returns false at once, without waiting.
        if (!enhancement.enhance(image, strength, "Medium", "Hand"))
            return false;
        (void)QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 20000);
        return !finished.isEmpty();
    }
    // Only files are listed, so subfolders of the scan folder do not count as results.
    QStringList inbox() const { return QDir(ctx.folders.scanFolder()).entryList(QDir::Files); }
    QString exportCopy(const ToolkitImage& image) const
    {
        return ctx.folders.exportFolder() + "/" + image.instanceUid() + ".dcm";
    }
};

// Splits on CRLF and drops the empty piece after the last CRLF, so "a\r\nb\r\n" gives a and b. If
// the file cannot be opened, readAll is empty and the result is an empty list.
QStringList lines(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QStringList l = QString::fromUtf8(file.readAll()).split("\r\n");
    l.removeLast();
    return l;
}

}  // namespace

TEST(ImageEnhancement, WritesTheInputCopyAndJobFileAndKeepsTheCopyOnlyWithExEdge)
{
    // ExEdge 1 must keep the export copy after the run, and ExEdge 0 must remove it.
    for (const int exEdge : {1, 0}) {
        SCOPED_TRACE(exEdge);
        // Each pass gets its own station, so files left by the first pass cannot satisfy the
        // second.
        EnhancementStation station([&](Settings& s) { s.ExEdge = qint16(exEdge); });
        ImageEnhancement enhancement(station.ctx.logger, station.ctx.settings, station.ctx.folders);
        enhancement.setProgram(test::builtStationFolder() + "/edge");
        const ToolkitImage image = station.shownImage();
        ASSERT_TRUE(station.enhanceAndWait(enhancement, image));

        const QString app = station.ctx.AppFolder;
        const QString copyPath = station.exportCopy(image);
        // The job lines are: input copy, output path in scans, width and height of the input each
        // with a leading space, then the parameter path under LUT/Hand.
        EXPECT_EQ(lines(app + "/edge.def"),
                  (QStringList{copyPath, app + "/scans/" + image.instanceUid() + ".dcm", " 64", " 96",
                               app + "/LUT/Hand/enhancement_medium.par/medium.gop"}));
        // There is exactly one result, named by the instance UID.
        EXPECT_EQ(station.inbox(), QStringList{image.instanceUid() + ".dcm"});
        ASSERT_EQ(QFile::exists(copyPath), exEdge == 1);
        if (exEdge == 0)
            continue;
        // The copy: turned as shown, marked for the program, without the display presets.
        const ToolkitImage copy = ToolkitImage::readDicom(copyPath);
        EXPECT_EQ(copy.width(), 64);
        EXPECT_EQ(copy.height(), 96);
        // The strength is upper-cased and joined to the body part with a caret.
        EXPECT_EQ(copy.attribute(tag::BodypartText), "MEDIUM^Hand");
        EXPECT_EQ(copy.attribute(tag::ImageProcessingApplied), "1");
        for (ToolkitTag t : {tag::EdgeStrength, tag::EdgeLength, tag::Rotation, tag::FlipState, tag::OriginalMarker})
            EXPECT_FALSE(copy.hasAttribute(t)) << t.element;
        EXPECT_TRUE(copy.hasAttribute(tag::ModalityLUTSequence));  // the switch is off
    }
}

TEST(ImageEnhancement, ModalityLutSwitchRemovesTheSequenceFromTheCopy)
{
    EnhancementStation station;
    for (const bool on : {false, true}) {
        // inputCopy is static and returns at once, so no program run is needed; with the switch
        // on, the sequence is dropped.
        const ToolkitImage copy = ImageEnhancement::inputCopy(station.shownImage(), "Soft", "Hand", on);
        EXPECT_EQ(copy.hasAttribute(tag::ModalityLUTSequence), !on);
        EXPECT_EQ(copy.attribute(tag::BodypartText), "SOFT^Hand");
    }
}

TEST(ImageEnhancement, ProcessesTheDetectorRawFileAndNeverRemovesIt)
{
    EnhancementStation station;
    ImageEnhancement enhancement(station.ctx.logger, station.ctx.settings, station.ctx.folders);
    enhancement.setProgram(test::builtStationFolder() + "/edge");
    const ToolkitImage image = station.shownImage("detector-17");
    // As acquired: 96 x 64, before the quarter turn.
    QByteArray raw(96 * 64 * 2, '\0');
    for (int i = 0; i < 96 * 64; ++i)
        raw[2 * i + 1] = char(i % 96 < 48 ? 0x03 : 0x0B);
    // ImageStore is joined to the name with no separator, which is how the job's first line is
    // expected to read.
    const QString rawPath = station.ctx.settings.ImageStore + "detector-17.raw";
    QFile file(rawPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(raw);
    file.close();

    ASSERT_TRUE(station.enhanceAndWait(enhancement, image));
    const QStringList job = lines(station.ctx.AppFolder + "/edge.def");
    // The raw job has six lines: the raw file first, width 96 and height 64 in the unturned order,
    // and the export copy path last.
    ASSERT_EQ(job.size(), 6);
    EXPECT_EQ(job[0], rawPath);
    EXPECT_EQ(job[2], " 96");
    EXPECT_EQ(job[3], " 64");
    EXPECT_EQ(job[5], station.exportCopy(image));
    EXPECT_TRUE(QFile::exists(rawPath));
    // The copy is named in the job, yet after the run it must not exist, while the raw file does.
    EXPECT_FALSE(QFile::exists(station.exportCopy(image)));
    const ToolkitImage result =
        ToolkitImage::readDicom(station.ctx.folders.scanFolder() + "/" + station.inbox().first());
    EXPECT_EQ(result.studyUid(), image.studyUid());
}

TEST(ImageEnhancement, AFailingProgramIsReportedLoggedAndItsInputRemoved)
{
    const struct {
        const char* name;
        QString program;
        const char* says;
    } cases[] = {
        {"missing program", "/nonexistent/edge", "could not be started"},
        {"program refusing the job", test::builtStationFolder() + "/edge", "Parameter file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnhancementStation station;
        // The parameter file is removed in both cases: the missing program fails before it is
        // looked for, and the real program refuses the job with "Parameter file not found".
        QFile::remove(station.ctx.folders.lutFolder() + "/Hand/enhancement_medium.par");
        ImageEnhancement enhancement(station.ctx.logger, station.ctx.settings, station.ctx.folders);
        enhancement.setProgram(c.program);
        QSignalSpy failed(&enhancement, &ImageEnhancement::failed);
        const ToolkitImage image = station.shownImage();
        // Whether the start is refused or the run fails, failed must be emitted exactly once.
        EXPECT_FALSE(station.enhanceAndWait(enhancement, image));
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed.first().first().toString().contains(c.says)) << failed.first().first().toString().toStdString();
        EXPECT_TRUE(station.folder.readFile("Logs/Error.log").contains("cmdImgEnhancement"));
        // On failure the input copy is removed, no result reaches the inbox, and nothing is left
        // running.
        EXPECT_FALSE(QFile::exists(station.exportCopy(image)));
        EXPECT_TRUE(station.inbox().isEmpty());
        EXPECT_FALSE(enhancement.isRunning());
    }
}

TEST(ImageEnhancement, CommandsGivenWhileOneRunsFollowOneAfterAnother)
{
    EnhancementStation station;
    ImageEnhancement enhancement(station.ctx.logger, station.ctx.settings, station.ctx.folders);
    enhancement.setProgram(test::builtStationFolder() + "/edge");
    QSignalSpy finished(&enhancement, &ImageEnhancement::finished);
    const ToolkitImage image = station.shownImage();
    // Three commands are given at once: one starts and the other two wait, hence waiting() is 2.
    for (int strength = 0; strength < 3; ++strength)
        ASSERT_TRUE(enhancement.enhance(image, strength, "x", "Hand"));
    EXPECT_EQ(enhancement.waiting(), 2);
    // Each wait lasts up to 20 seconds for the next finished signal; the loop stops at three or on
    // a timeout.
    while (finished.size() < 3 && finished.wait(20000)) {
    }
    ASSERT_EQ(finished.size(), 3);
    // Three results of one image, none written over another.
    EXPECT_EQ(station.inbox().size(), 3);
    EXPECT_FALSE(QFile::exists(station.exportCopy(image)));
}

TEST(EnhancementPreview, MakesThreeDifferentResultsOffTheWindowThreadAndAppliesOne)
{
    EnhancementStation station;
    EnhancementPreview preview(station.ctx.logger, station.ctx.settings, station.ctx.folders);
    QSignalSpy finished(&preview, &EnhancementPreview::finished);
    const ToolkitImage image = station.shownImage();
    // generate returns Started at once and emits finished once, after all three strengths are
    // done.
    ASSERT_EQ(preview.generate(image, "Hand", {"Soft", "Medium", "Strong"}), EnhancementPreview::Start::Started);
    ASSERT_TRUE(finished.wait(20000));
    std::vector<std::vector<quint16>> pixels;
    for (int s = 0; s < 3; ++s) {
        const ToolkitImage result = preview.result(s);
        ASSERT_TRUE(result.hasPixels());
        const ToolkitPixels p = result.pixels();
        // Copies width * height 16-bit samples of the first frame, so results can be compared by
        // pixel content.
        pixels.emplace_back(p.frame16(), p.frame16() + p.width * p.height);
        EXPECT_EQ(result.attribute(tag::BodypartText),
                  QStringList({"SOFT Hand", "MEDIUM Hand", "STRONG Hand"})[s]);
        EXPECT_EQ(result.studyUid(), image.studyUid());
    }
    EXPECT_NE(pixels[0], pixels[1]);
    EXPECT_NE(pixels[1], pixels[2]);

    // apply(2) puts the Strong result into the scan inbox and returns its file path.
    const QString applied = preview.apply(2);
    EXPECT_EQ(station.inbox(), QStringList{preview.result(2).instanceUid() + ".dcm"});
    const ToolkitImage file = ToolkitImage::readDicom(applied);
    // The fallback of -1 makes a missing attribute fail the check instead of passing as 0.
    EXPECT_EQ(file.attributeInt(tag::Rotation, -1), 0);
    EXPECT_EQ(file.attributeInt(tag::FlipState, -1), 0);
}

TEST(EnhancementPreview, AMissingRawFileStopsThePreview)
{
    EnhancementStation station;
    EnhancementPreview preview(station.ctx.logger, station.ctx.settings, station.ctx.folders);
    // A raw name whose file is absent gives RawFileMissing, and an empty image gives NoImage;
    // neither starts work.
    EXPECT_EQ(preview.generate(station.shownImage("gone"), "Hand", {}), EnhancementPreview::Start::RawFileMissing);
    EXPECT_EQ(preview.generate(ToolkitImage(), "Hand", {}), EnhancementPreview::Start::NoImage);
    EXPECT_FALSE(preview.isRunning());
}
