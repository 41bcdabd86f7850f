#include "PipelineStation.h"
#include "acquisition/DecodeCheck.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace station;
using Station = test::PipelineStation;

namespace {
// Corpus files are read from the source tree, not from the build folder.
QString corpusFile(const QString& name) { return test::sourceFolder() + "/fuzz/corpus/dicom_read_fuzzer/" + name; }
}  // namespace

TEST(InboxDecoding, AJpegStreamThatWouldHangTheDecoderGoesToFailedAndTheNextPictureIsImported)
{
    Station s;
    // 922 bytes: JPEG baseline pixel data whose first fragment starts FF D8 FF 01 (TEM).
    ASSERT_TRUE(QFile::copy(corpusFile("jpeg-tem-marker.dcm"), s.folder.path("station/scans/tem.dcm")));
    // A readable picture next to the bad one shows the inbox keeps importing after a refusal.
    test::writeTiff(s.folder.path("station/scans/next.tif"), test::patternSamples(32, 32, 1, 1000), {16, false, false, 1, 0});
    s.tick();
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.failed(), QStringList{"tem.dcm"});
    EXPECT_EQ(s.stored().size(), 1);
    // The single row belongs to next.tif; the refused file leaves none.
    EXPECT_EQ(s.imageRows(), 1);
    EXPECT_TRUE(s.errorLog().contains("marker FF01 before the frame header")) << s.errorLog().toStdString();
}

TEST(InboxDecoding, ADecoderThatNeverEndsOrCrashesIsStoppedAndTheFileRefused)
{
    QTemporaryDir dir;
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {{"sleep 600", "decoding did not end within 0.5 s"}, {"kill -SEGV $$", "the decoder ended abnormally"}};
    for (const Case& c : cases) {
        const QString program = dir.filePath("decoder");
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        file.close();
        // Without the execute bit the check could not start the script at all.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // 500 ms is the limit, which is the 0.5 s in the expected timeout message.
        const DecodeCheck check(program, 500);
        // The scripts never read any.tif, so the result depends only on how the process ends.
        EXPECT_EQ(check.check(dir.filePath("any.tif"), DecodeCheck::Kind::Picture, 0), c.expected) << c.script;
    }
}

TEST(InboxDecoding, PicturesAboveThePixelLimitAreRefusedBeforeTheyAreDecoded)
{
    // The limit of 1000 lies between the two picture sizes: 30 x 30 = 900 passes, while 40 x 40 =
    // 1600 is refused.
    Station s([](SettingsStore& store) { store.setText("Image", "MaxPixels", "1000"); });
    test::writeTiff(s.folder.path("station/scans/large.tif"), test::patternSamples(40, 40, 1, 1000), {16, false, false, 8, 0});
    test::writeTiff(s.folder.path("station/scans/small.tif"), test::patternSamples(30, 30, 1, 1000), {16, false, false, 8, 0});
    const QString picture = s.folder.path("large source.tif");
    // The large DICOM file is built from a TIFF kept outside the inbox, so the limit is shown to
    // hold for DICOM input too.
    test::writeTiff(picture, test::patternSamples(40, 40, 1, 1000), {16, false, false, 1, 0});
    ToolkitImage large;
    large.importPicture(picture);
    large.setInstanceUid("1.2.3.4.1000");
    large.writeDicom(s.folder.path("station/scans/large.dcm"));
    s.tick();
    EXPECT_EQ(s.failed(), (QStringList{"large.dcm", "large.tif"}));
    EXPECT_EQ(s.stored().size(), 1);
    // The message is expected once per refused 40 x 40 file.
    EXPECT_EQ(s.errorLog().count("are more than the limit of 1000 pixels"), 2) << s.errorLog().toStdString();
}

TEST(InboxDecoding, AHugeFileThatIsNoPictureIsRefusedFromItsFirstBytes)
{
    Station s;
    QFile sparse(s.folder.path("station/scans/huge.tif"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // The file holds only zero bytes, so it cannot begin with a TIFF header and must be refused
    // from its first bytes alone.
    ASSERT_TRUE(sparse.resize(qint64(2) << 30));  // 2 GiB of nothing, no disk used
    sparse.close();
    s.tick();
    EXPECT_EQ(s.failed(), QStringList{"huge.tif"});
    EXPECT_TRUE(s.stored().isEmpty());
    EXPECT_TRUE(s.errorLog().contains("TIFF")) << s.errorLog().toStdString();
}
