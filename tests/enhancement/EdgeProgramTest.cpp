/*
 * Runs the built edge program as a separate process on job files written into a temporary station
 * folder, then checks its exit code, standard output, standard error and the DICOM file it writes.
 * EdgeFolder copies the shipped Hand parameter and strength files into a fresh folder and builds
 * EnhancementJob records that point at them. runEdge starts the program on one job file and
 * collects what it printed. knownStructures gives a 12-bit image with two vertical steps, and
 * stepContrast measures the upper step so that each strength can be compared with the one before
 * it. The last test breaks one thing per case and expects the matching exit code and closing
 * message.
 */
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "enhancement/EnhancementJob.h"
#include "enhancement/EnhancementParameters.h"
#include "support/TestStation.h"
#include "support/images/TestImages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace station;

namespace {

// Width and height of every test image. sample and stepContrast index rows with it, so they fit
// only images of this size.
constexpr int kSide = 256;

// Holds one run's exit code and the text the program printed on standard output and standard
// error.
struct EdgeRun {
    // Stays -1 unless the process ended normally, so a crash is never read as exit code 0.
    int exitCode = -1;
    QString output;
    QString errors;
};

EdgeRun runEdge(const QString& jobPath)
{
    QProcess edge;
    // The program comes from the built station folder and gets the job file path as its only
    // argument.
    edge.start(test::builtStationFolder() + "/edge", {jobPath});
    // Waits at most 60 seconds for the program to end.
    edge.waitForFinished(60000);
    return {edge.exitStatus() == QProcess::NormalExit ? edge.exitCode() : -1,
            QString::fromUtf8(edge.readAllStandardOutput()), QString::fromUtf8(edge.readAllStandardError())};
}

// 12 bits stored. Upper half: a step from 1000 to 3000 at the middle column;
// lower half: a step from 0 to 4095, the two ends of the range.
ToolkitImage knownStructures()
{
    // For y < 128 a pixel is 1000 left of column 128 and 3000 from it on; below, it is 0 and 4095.
    // For example, (200, 10) gives 3000 and (10, 200) gives 0.
    ToolkitImage image = test::greyImage(kSide, kSide, [](int x, int y) {
        return y < kSide / 2 ? (x < kSide / 2 ? 1000 : 3000) : (x < kSide / 2 ? 0 : 4095);
    });
    // Fresh UIDs let the tests check that the result keeps the study and series but gets an
    // instance UID of its own.
    image.setStudyUid(NewUID());
    image.setSeriesUid(NewUID());
    image.setInstanceUid(NewUID());
    image.setAttribute(tag::SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");
    image.setAttribute(tag::Modality, "CR");
    image.setAttribute(tag::ImageType, "ORIGINAL\\PRIMARY");
    image.setAttribute(tag::PatientName, "Muster^Hans");
    image.setAttribute(tag::PatientID, "4711");
    // A window over the whole 12-bit range: centre 2048 is half of width 4096.
    image.setAttribute(tag::WindowCenter, 2048.0);
    image.setAttribute(tag::WindowWidth, 4096);
    return image;
}

// Row-major index into the first 16-bit frame. For example, (130, 5) reads element 5 * 256 + 130 =
// 1410.
int sample(const ToolkitImage& image, int x, int y) { return image.pixels().frame16()[std::size_t(y) * kSide + x]; }

// Mean difference three pixels either side of the upper step.
double stepContrast(const ToolkitImage& image)
{
    double sum = 0;
    // Rows 16 to 111 keep 16 rows clear of the top edge and of the middle row. Columns 130 and 125
    // are the third pixel on each side of the boundary at 128.
    for (int y = 16; y < kSide / 2 - 16; ++y)
        sum += sample(image, kSide / 2 + 2, y) - sample(image, kSide / 2 - 3, y);
    // Divides by the 96 rows summed. On the source every row gives 3000 - 1000, so the mean is
    // exactly 2000.
    return sum / (kSide / 2 - 32);
}

// A station folder with the shipped Hand parameters and strength files.
struct EdgeFolder {
    // The folder and everything copied into it are removed when the EdgeFolder goes out of scope,
    // so each case starts empty.
    QTemporaryDir dir;
    QString path(const QString& relative) const { return dir.filePath(relative); }

    EdgeFolder()
    {
        const QString shipped = test::sourceFolder() + "/data/station";
        // The program writes its result into scans, so that folder has to exist, as the "output
        // folder missing" case shows.
        QDir().mkpath(path("LUT/Hand"));
        QDir().mkpath(path("Export"));
        QDir().mkpath(path("scans"));
        // Copies the station-wide file and the Hand parameter file for each of the strengths 0, 1
        // and 2.
        for (int s = 0; s < 3; ++s) {
            QFile::copy(shipped + "/" + EnhancementParameters::globalFileName(s),
                        path(EnhancementParameters::globalFileName(s)));
            QFile::copy(shipped + "/LUT/Hand/" + EnhancementParameters::parameterFileName(s),
                        path("LUT/Hand/" + EnhancementParameters::parameterFileName(s)));
        }
    }

    // Width and height default to kSide, so a case can pass a size that disagrees with the input.
    EnhancementJob job(int strength, const QString& input, int width = kSide, int height = kSide) const
    {
        EnhancementJob job;
        job.inputPath = input;
        // The result always goes to scans/result.dcm, which the tests read after a success and
        // expect to be absent after a failure.
        job.outputPath = path("scans/result.dcm");
        job.width = width;
        job.height = height;
        job.parameterPath = path("LUT/Hand/" + EnhancementParameters::parameterFileName(strength) + "/" +
                                 EnhancementParameters::globalFileName(strength));
        return job;
    }
    // Writes raw bytes under the folder. It is used for hand-made job files, broken parameter
    // files and raw detector data.
    void writeText(const QString& relative, const QByteArray& text) const
    {
        QFile file(path(relative));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
};

}  // namespace

// Runs the three strengths on the same input. Each run must raise the contrast clearly above the
// one before and keep the range ends and the derived-image attributes.
TEST(EdgeProgram, RaisesEdgeContrastMoreAtEachStrengthWithinTheRange)
{
    EdgeFolder folder;
    ToolkitImage source = knownStructures();
    source.writeDicom(folder.path("Export/input.dcm"));
    double previous = stepContrast(source);
    // The sum is made of whole numbers only, so an exact comparison with 2000 holds.
    EXPECT_DOUBLE_EQ(previous, 2000);
    for (int strength = 0; strength < 3; ++strength) {
        SCOPED_TRACE(EnhancementParameters::strengthName(strength).toStdString());
        // edge.def and scans/result.dcm are overwritten for each strength.
        folder.job(strength, folder.path("Export/input.dcm")).write(folder.path("edge.def"));
        const EdgeRun run = runEdge(folder.path("edge.def"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty());
        // Progress goes to standard output, and a finished run ends with the line PROGRESS 100.
        EXPECT_TRUE(run.output.endsWith("PROGRESS 100\n")) << run.output.toStdString();
        // No .partial file may remain next to the result after a success.
        EXPECT_FALSE(QFile::exists(folder.path("scans/result.dcm.partial")));

        const ToolkitImage result = ToolkitImage::readDicom(folder.path("scans/result.dcm"));
        const double contrast = stepContrast(result);
        // Each strength must beat the previous contrast by more than 5%. Starting from 2000,
        // strength 0 must exceed 2100.
        EXPECT_GT(contrast, previous * 1.05);
        previous = contrast;
        // The ends of the range stay at their ends, right up to the step.
        for (int y = kSide / 2 + 8; y < kSide - 8; y += 8)
            for (int x = 0; x < kSide; ++x)
                ASSERT_EQ(sample(result, x, y), x < kSide / 2 ? 0 : 4095) << x << "," << y;
        // The largest value must still be 4095, with 12 bits stored.
        EXPECT_EQ(result.largestPixelValue(), 4095);
        EXPECT_EQ(result.attributeInt(tag::BitsStored), 12);

        // A derived image of the same study and series.
        EXPECT_EQ(result.studyUid(), source.studyUid());
        EXPECT_EQ(result.seriesUid(), source.seriesUid());
        EXPECT_NE(result.instanceUid(), source.instanceUid());
        EXPECT_EQ(result.patientId(), "4711");
        EXPECT_EQ(result.attribute(tag::ImageType), "DERIVED\\PRIMARY");
        // Item 1 of each sequence is checked. The source image sequence must name the input's
        // instance UID.
        EXPECT_EQ(result.itemAttribute(tag::DerivationCodeSequence, 1, tag::CodeValue), "113086");
        EXPECT_EQ(result.itemAttribute(tag::SourceImageSequence, 1, tag::ReferencedSOPInstanceUID),
                  source.instanceUid());
        // The derivation description ends with the strength's name, so the result shows which
        // strength made it.
        EXPECT_TRUE(result.attribute(tag::DerivationDescription)
                        .endsWith(EnhancementParameters::strengthName(strength)));
    }
}

// The input is headerless 16-bit raw data; the UIDs come from the DICOM file named as
// attributeSource.
TEST(EdgeProgram, EnhancesADetectorRawFileUnderTheCopysAttributes)
{
    EdgeFolder folder;
    ToolkitImage source = knownStructures();
    source.writeDicom(folder.path("Export/input.dcm"));
    QByteArray raw(kSide * kSide * 2, '\0');
    // Low byte first, then high. For example, 3000 (0x0BB8) is stored as 0xB8, 0x0B.
    for (int i = 0; i < kSide * kSide; ++i) {
        const quint16 v = source.pixels().frame16()[i];
        raw[2 * i] = char(v & 0xFF);
        raw[2 * i + 1] = char(v >> 8);
    }
    folder.writeText("detector.raw", raw);
    EnhancementJob job = folder.job(1, folder.path("detector.raw"));
    // attributeSource is written as the job file's sixth line.
    job.attributeSource = folder.path("Export/input.dcm");
    job.write(folder.path("edge.def"));
    const EdgeRun run = runEdge(folder.path("edge.def"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const ToolkitImage result = ToolkitImage::readDicom(folder.path("scans/result.dcm"));
    EXPECT_EQ(result.studyUid(), source.studyUid());
    // Strength 1 on the raw data must lift the contrast more than 5% above the source's 2000.
    EXPECT_GT(stepContrast(result), 2100);
}

// Each case gets a fresh folder holding a valid input, and its prepare step breaks one thing. The
// expected codes are 2 for a missing job file, 3 for a malformed one, 4 for parameters, 5 for
// input, 6 for size and 7 for output.
TEST(EdgeProgram, EveryBadInputEndsWithItsMessageAndExitCode)
{
    const struct {
        const char* name;
        int exitCode;
        const char* says;
        std::function<void(EdgeFolder&)> prepare;
    } cases[] = {
        {"no job file", 2, "Job file not found", [](EdgeFolder&) {}},
        {"job file of four lines", 3, "4 lines, 5 expected",
         [](EdgeFolder& f) { f.writeText("edge.def", "a\r\nb\r\n 10\r\n 10\r\n"); }},
        {"width not a number", 3, "width (line 3)",
         [](EdgeFolder& f) { f.writeText("edge.def", "a\r\nb\r\n x\r\n 10\r\nc.par\r\n"); }},
        {"parameter file missing", 4, "Parameter file not found",
         [](EdgeFolder& f) {
             QFile::remove(f.path("LUT/Hand/enhancement_medium.par"));
             f.job(1, f.path("Export/input.dcm")).write(f.path("edge.def"));
         }},
        {"parameter file malformed", 4, "line 1",
         [](EdgeFolder& f) {
             // Puts a medium.gop whose only line has no '=' at the top of the folder, where the
             // strength-1 job finds its global file.
             f.writeText("medium.gop", "noise: 2\r\n");
             f.job(1, f.path("Export/input.dcm")).write(f.path("edge.def"));
         }},
        {"input missing", 5, "Input file not found",
         [](EdgeFolder& f) { f.job(1, f.path("Export/none.dcm")).write(f.path("edge.def")); }},
        {"input not DICOM", 5, "",
         [](EdgeFolder& f) {
             // 4096 bytes of 'x'. The message is not checked, only the exit code and the "edge: "
             // prefix.
             f.writeText("Export/input.dcm", QByteArray(4096, 'x'));
             f.job(1, f.path("Export/input.dcm")).write(f.path("edge.def"));
         }},
        {"input of another size", 6, "256 x 256 pixels, the job file says 300 x 256",
         [](EdgeFolder& f) { f.job(1, f.path("Export/input.dcm"), 300).write(f.path("edge.def")); }},
        {"raw file of another size", 6, "bytes",
         [](EdgeFolder& f) {
             // 1000 bytes cannot hold 256 x 256 two-byte samples, which need 131072.
             f.writeText("detector.raw", QByteArray(1000, '\0'));
             EnhancementJob job = f.job(1, f.path("detector.raw"));
             job.attributeSource = f.path("Export/input.dcm");
             job.write(f.path("edge.def"));
         }},
        {"output folder missing", 7, "",
         [](EdgeFolder& f) {
             EnhancementJob job = f.job(1, f.path("Export/input.dcm"));
             // The folder "gone" is never created.
             job.outputPath = f.path("gone/result.dcm");
             job.write(f.path("edge.def"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeFolder folder;
        knownStructures().writeDicom(folder.path("Export/input.dcm"));
        c.prepare(folder);
        const EdgeRun run = runEdge(folder.path("edge.def"));
        // A missing job file skips prepare entirely and still has to exit with 2.
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The program's own line comes last (DICOM reading may have said more before it).
        const QString message = run.errors.trimmed().split(QLatin1Char('\n')).last();
        EXPECT_TRUE(message.startsWith("edge: ")) << run.errors.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << run.errors.toStdString();
        // No failure may leave a result file behind.
        EXPECT_FALSE(QFile::exists(folder.path("scans/result.dcm")));
    }
}
