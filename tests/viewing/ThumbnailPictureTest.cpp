#include "support/images/PictureFiles.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "support/TestStation.h"
#include "support/images/TestImages.h"
#include "viewing/ThumbnailPicture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

using namespace station;

namespace {

// Left half dark, right half bright: tells which way the picture is turned.
ToolkitImage halves(int width, int height)
{
    ToolkitImage image = test::greyImage(width, height, [width](int x, int) { return x < width / 2 ? 100 : 3900; });
    image.display().windowWidth = 4000;
    image.display().windowLevel = 2000;
    return image;
}

}  // namespace

TEST(ThumbnailPicture, LongerSideBecomes125AndTheOtherFollowsRoundedHalvesToEven)
{
    struct Case {
        int w, h, pw, ph;
        float zoom;
    };
    const Case cases[] = {
        {2000, 1500, 125, 94, 0.0625f}, {1500, 2000, 94, 125, 0.0625f}, {800, 800, 125, 125, 0.15625f},
        {1000, 20, 125, 2, 0.125f},     {2000, 20, 125, 1, 0.0625f},    {250, 1, 125, 1, 0.5f},
    };
    for (const Case& c : cases) {
        const ThumbnailPicture::Size s = ThumbnailPicture::previewSize(c.w, c.h);
        EXPECT_EQ(s.width, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.ph) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s.zoom, c.zoom) << c.w << "x" << c.h;
    }
}

TEST(ThumbnailPicture, ExportFileWritesThePreviewWithTheStoredRotationAndFlipApplied)
{
    test::TestStation station;
    const QString path = station.path("thumb.jpg");

    ToolkitImage plain = halves(400, 300);
    ASSERT_TRUE(ThumbnailPicture::ExportFile(plain, path, station.context().logger));
    test::Samples picture = test::readJpeg(path);
    EXPECT_EQ(picture.width, 125);
    EXPECT_EQ(picture.height, 94);
    EXPECT_LT(picture.at(10, 47), 40);
    EXPECT_GT(picture.at(115, 47), 215);
    EXPECT_TRUE(plain.hasPixels());  // the caller's image stays usable

    // A quarter turn left and a left/right flip stored with the image: the
    // preview is upright as displayed, 94 x 125; the bright right half went
    // left by the flip and then to the bottom by the turn.
    ToolkitImage turned = halves(400, 300);
    turned.setAttribute(0x0019, 0x0022, 1);
    turned.setAttribute(0x0019, 0x0023, 1);
    ASSERT_TRUE(ThumbnailPicture::ExportFile(turned, path, station.context().logger));
    EXPECT_EQ(turned.display().rotation, 1);
    EXPECT_EQ(turned.display().flip, 1);
    picture = test::readJpeg(path);
    EXPECT_EQ(picture.width, 94);
    EXPECT_EQ(picture.height, 125);
    EXPECT_LT(picture.at(47, 10), 40);
    EXPECT_GT(picture.at(47, 115), 215);
}

TEST(ThumbnailPicture, AnImageThatCannotBeRenderedLeavesTheOlderPictureAndALogLine)
{
    test::TestStation station;
    station.writeFile("old.jpg", "older picture");
    ToolkitImage empty;
    EXPECT_FALSE(ThumbnailPicture::ExportFile(empty, station.path("station/old.jpg"), station.context().logger));
    EXPECT_EQ(station.readFile("old.jpg"), "older picture");
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains("MainForm  ExportFile"));
}
