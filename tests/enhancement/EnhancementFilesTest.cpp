/*
 * Checks the files the enhancement stage reads: the job file of five or six CR LF lines, the key =
 * value parameter files and the raw detector file. writeText puts given bytes into a temporary
 * folder, and errorOf runs a call and returns the StationError it throws, or one numbered 0 when
 * nothing is thrown. Each test then compares error numbers and message text. The last test checks
 * that pipes and an oversized raw file are refused with an error before anything is read.
 */
#include "core/StationError.h"
#include "enhancement/EnhancementJob.h"
#include "enhancement/EnhancementParameters.h"
#include "enhancement/RawDetectorFile.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace station;

namespace {

// Returns the full path so a case can hand it straight to a reader. An existing file of that name
// is overwritten.
QString writeText(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

template <class F>
StationError errorOf(F&& f)
{
    try {
        f();
    } catch (const StationError& e) {
        return e;
    }
    // Number 0 stands for "nothing thrown". The bad-parameters test relies on this by expecting a
    // non-zero number.
    return StationError(0, QString());
}

}  // namespace

TEST(EnhancementJob, WritesFiveCrLfLinesWithBlankSignedNumbersAndReadsThemTrimmed)
{
    QTemporaryDir dir;
    EnhancementJob job;
    job.inputPath = "/st/Export/1.2.3.dcm";
    job.outputPath = "/st/scans/1.2.3.dcm";
    job.width = 3000;
    job.height = 2000;
    job.parameterPath = "/st/LUT/Hand/enhancement_medium.par/medium.gop";
    // Numbers are written with a leading blank and every line ends in CR LF, so 3000 becomes "
    // 3000\r\n".
    EXPECT_EQ(job.text(), QByteArray("/st/Export/1.2.3.dcm\r\n/st/scans/1.2.3.dcm\r\n 3000\r\n 2000\r\n"
                                     "/st/LUT/Hand/enhancement_medium.par/medium.gop\r\n"));
    job.write(dir.filePath("edge.def"));
    const EnhancementJob back = EnhancementJob::read(dir.filePath("edge.def"));
    EXPECT_EQ(back.inputPath, job.inputPath);
    EXPECT_EQ(back.outputPath, job.outputPath);
    EXPECT_EQ(back.width, 3000);
    EXPECT_EQ(back.height, 2000);
    // With no attributeSource the text has five lines, and reading it back leaves the field empty.
    EXPECT_TRUE(back.attributeSource.isEmpty());
    // Line 5 names the body part's file and the strength's file beside the job file.
    EXPECT_EQ(back.parameterFile(), "/st/LUT/Hand/enhancement_medium.par");
    // The global file is looked up by name in the folder passed in, here /st.
    EXPECT_EQ(back.globalFile("/st"), "/st/medium.gop");

    job.parameterPath = "/st/LUT/Hand/enhancement_weak.par";
    job.attributeSource = "/st/Export/1.2.3.dcm";
    // A set attributeSource becomes a sixth line after the parameter path.
    EXPECT_TRUE(job.text().endsWith("enhancement_weak.par\r\n/st/Export/1.2.3.dcm\r\n"));
    EXPECT_EQ(job.parameterFile(), job.parameterPath);
    EXPECT_TRUE(job.globalFile("/st").isEmpty());
    job.parameterPath = "/st/LUT/Hand";
    EXPECT_EQ(errorOf([&] { job.parameterFile(); }).number(), StationError::TypeMismatch);
}

TEST(EnhancementJob, RefusesMissingAndMalformedFiles)
{
    QTemporaryDir dir;
    // A missing job file gives FileNotFound. Every malformed one below gives TypeMismatch with a
    // message naming the fault.
    EXPECT_EQ(errorOf([&] { EnhancementJob::read(dir.filePath("edge.def")); }).number(), StationError::FileNotFound);
    // Both a zero height and a height of 70000 are refused. An empty output line and a blank
    // parameter line are refused too.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "0 lines"},
        {"in\r\nout\r\n 10\r\n 10\r\n", "4 lines"},
        {"in\r\nout\r\n ten\r\n 10\r\np.par\r\n", "width (line 3)"},
        {"in\r\nout\r\n 10\r\n 0\r\np.par\r\n", "height (line 4)"},
        {"in\r\nout\r\n 10\r\n 70000\r\np.par\r\n", "height (line 4)"},
        {"in\r\n\r\n 10\r\n 10\r\np.par\r\n", "output file"},
        {"in\r\nout\r\n 10\r\n 10\r\n \r\n", "parameter file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // edge.def is rewritten in the same folder for each case.
        const QString path = writeText(dir, "edge.def", c.text);
        const StationError e = errorOf([&] { EnhancementJob::read(path); });
        EXPECT_EQ(e.number(), StationError::TypeMismatch);
        EXPECT_TRUE(e.description().contains(QLatin1String(c.says))) << e.description().toStdString();
    }
}

TEST(EnhancementParameters, BodyPartValuesReplaceTheStationWideOnes)
{
    QTemporaryDir dir;
    // The key LIMIT sets limit, so keys match regardless of case. '#' starts a comment.
    const QString gop = writeText(dir, "medium.gop", "# all body parts\r\nnoise = 2.5\r\nLIMIT = 0.08\r\ngains = 9\r\n");
    const QString par = writeText(dir, "p.par", "kernel = 32  # five bands\ngains = 1.5 1.8\t1.2\nresidual=0.9\n");
    // The station-wide gains of 9 are replaced by the body part's three gains. noise and limit,
    // given only in the station-wide file, come through.
    const EnhancementSettings s = EnhancementParameters::load(par, gop);
    EXPECT_EQ(s.kernel, 32);
    EXPECT_EQ(s.bandCount(), 5);
    EXPECT_EQ(s.gains, (std::vector<double>{1.5, 1.8, 1.2}));
    // Asking for band 5 when only three gains are given yields the last one, 1.2.
    EXPECT_DOUBLE_EQ(s.gain(5), 1.2);
    EXPECT_DOUBLE_EQ(s.residual, 0.9);
    EXPECT_DOUBLE_EQ(s.noise, 2.5);
    EXPECT_DOUBLE_EQ(s.limit, 0.08);
}

TEST(EnhancementParameters, RefusesBadFilesNamingTheLine)
{
    QTemporaryDir dir;
    // The cases cover a line without '=', a gain that is not a number, a zero kernel, a negative
    // noise, an unknown key and missing gains.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"kernel = 16\ngains 1.5\n", "line 2"},
        {"kernel = 16\ngains = 1.5 x\n", "gains must be a number"},
        {"kernel = 0\ngains = 1.5\n", "kernel must be a number from 1"},
        {"kernel = 16\ngains = 1.5\nnoise = -1\n", "line 3"},
        {"kernel = 16\ngains = 1.5\nsharpness = 2\n", "unknown key \"sharpness\""},
        {"kernel = 16\n", "kernel and gains must be given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString par = writeText(dir, "p.par", c.text);
        // Called with the body-part file alone, without a station-wide file.
        const StationError e = errorOf([&] { EnhancementParameters::load(par); });
        EXPECT_NE(e.number(), 0);
        EXPECT_TRUE(e.description().contains(QLatin1String(c.says))) << e.description().toStdString();
    }
    EXPECT_EQ(errorOf([&] { EnhancementParameters::load(dir.filePath("none.par")); }).number(),
              StationError::FileNotFound);
}

// Every body-part folder under LUT, at least 16 of them, must load with each strength's
// station-wide file into at least three bands, with a band-1 gain above 1.
TEST(EnhancementParameters, EveryShippedBodyPartHasThreeStrengthsThatLoad)
{
    const QString station = test::sourceFolder() + "/data/station";
    const QStringList parts = QDir(station + "/LUT").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(parts.size(), 16);
    for (const QString& part : parts)
        for (int strength = 0; strength < 3; ++strength) {
            SCOPED_TRACE((part + " " + EnhancementParameters::strengthName(strength)).toStdString());
            const EnhancementSettings s = EnhancementParameters::load(
                station + "/LUT/" + part + "/" + EnhancementParameters::parameterFileName(strength),
                station + "/" + EnhancementParameters::globalFileName(strength));
            EXPECT_GE(s.bandCount(), 3);
            EXPECT_GT(s.gain(1), 1.0);
        }
}

TEST(EnhancementFiles, PipesAndRawFilesBeyondTheToolkitsLimitAreRefusedBeforeReading)
{
    QTemporaryDir dir;
    // A pipe nobody writes to would block each reader for good.
    const QString pipe = dir.filePath("pipe");
    // Creates a FIFO that only the owner can read and write.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // All three readers must refuse the pipe with PathFileAccessError.
    EXPECT_EQ(errorOf([&] { EnhancementJob::read(pipe); }).number(), StationError::PathFileAccessError);
    EXPECT_EQ(errorOf([&] { EnhancementParameters::load(pipe); }).number(), StationError::PathFileAccessError);
    EXPECT_EQ(errorOf([&] { RawDetectorFile::read(pipe, 10, 10); }).number(), StationError::PathFileAccessError);

    // 32768 x 16385 two-byte samples: just over 1 GiB, a sparse file that is never read.
    QFile big(dir.filePath("big.raw"));
    // resize extends the file without writing data. The qint64 keeps 32768 * 16385 * 2 =
    // 1073807360 bytes from overflowing an int.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(32768) * 16385 * 2));
    big.close();
    const StationError e = errorOf([&] { RawDetectorFile::read(big.fileName(), 32768, 16385); });
    // The oversized file is refused with OutOfMemory and a message that mentions the limit.
    EXPECT_EQ(e.number(), StationError::OutOfMemory);
    EXPECT_TRUE(e.description().contains("limit")) << e.description().toStdString();
}
