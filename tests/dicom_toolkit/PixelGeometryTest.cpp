/*
 * Checks how ToolkitImage maps stored pixels to what a viewer shows, and back. The three-by-two
 * image from sixPixels is turned and mirrored through its display state. It is then either copied
 * out with copyRegion or rewritten by makeOrientationPermanent, and both must give the same
 * displayed order. Zoomed regions, rectangle copies into an image sized only by its Rows and
 * Columns attributes, and the conversion of a viewer rectangle into stored pixel coordinates are
 * checked against hand-traced values.
 */
#include "support/images/ToolkitTestSupport.h"
#include "core/StationError.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// Stored:  1 2 3
//          4 5 6
ToolkitImage sixPixels()
{
    static const quint16 values[6] = {1, 2, 3, 4, 5, 6};
    ToolkitImage image;
    // The 3 and 2 give the width and height drawn in the comment above; the 12 reappears as Bits
    // Stored (0028,0101) of a rectangle copy.
    image.setPixels({values, 3, 2, 1, 1, 16, 12, false});
    return image;
}

std::vector<std::uint16_t> values(const ToolkitImage& image) { return imageSamples(image).values; }

}  // namespace

TEST(PixelGeometry, RotationTurnsLeftAndFlipMirrorsBeforeTurning)
{
    // Each case gives the display state, the expected displayed width and the samples in displayed
    // order. Flip is applied before the turn. For rotation 1 with flip 1, the mirrored rows 3 2 1
    // / 6 5 4 turned left read 1 4, 2 5, 3 6. Flip 3 mirrors both ways and so equals rotation 2.
    const struct {
        int rotation, flip, width;
        std::vector<std::uint16_t> shown;
    } cases[] = {
        {0, 0, 3, {1, 2, 3, 4, 5, 6}},
        {1, 0, 2, {3, 6, 2, 5, 1, 4}},  // +1: a quarter turn to the left
        {2, 0, 3, {6, 5, 4, 3, 2, 1}},
        {3, 0, 2, {4, 1, 5, 2, 6, 3}},  // +3: a quarter turn to the right
        {0, 1, 3, {3, 2, 1, 6, 5, 4}},  // bit 0: left and right exchanged
        {0, 2, 3, {4, 5, 6, 1, 2, 3}},  // bit 1: top and bottom exchanged
        {1, 1, 2, {1, 4, 2, 5, 3, 6}},
        {0, 3, 3, {6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " flip " << c.flip);
        ToolkitImage image = sixPixels();
        image.display().rotation = c.rotation;
        image.display().flip = c.flip;
        EXPECT_EQ(image.displayedWidth(), c.width);
        // Copying the whole displayed area bakes the orientation into the pixels of the copy,
        // whose own rotation is then 0.
        const ToolkitImage copy = image.copyRegion(0, 0, image.displayedWidth(), image.displayedHeight());
        EXPECT_EQ(copy.width(), c.width);
        EXPECT_EQ(values(copy), c.shown);
        EXPECT_EQ(copy.display().rotation, 0);

        // Runs after the copy because it resets rotation and flip on this image; afterwards
        // Columns (0028,0011) holds the displayed width.
        image.makeOrientationPermanent();
        EXPECT_EQ(values(image), c.shown);
        EXPECT_EQ(image.attributeInt(0x0028, 0x0011), c.width);
        EXPECT_EQ(image.display().rotation, 0);
        EXPECT_EQ(image.display().flip, 0);
    }
}

TEST(PixelGeometry, RegionZoomAveragesDownRepeatsUpAndPadsOutsideWithZero)
{
    // Stored as 1 3 5 7 / 9 11 13 15.
    static const quint16 four[8] = {1, 3, 5, 7, 9, 11, 13, 15};
    ToolkitImage image;
    image.setPixels({four, 4, 2, 1, 1, 16, 12, false});
    image.setAttribute(0x0028, 0x0030, QStringLiteral("0.1\\0.2"));
    image.setAttribute(0x0010, 0x0020, QStringLiteral("kept"));

    // At zoom 0.5 each output pixel averages a 2x2 block: (1+3+9+11)/4 = 6 and (5+7+13+15)/4 = 10.
    // Pixel Spacing is divided by the zoom, and other attributes such as the patient ID are
    // carried into the copy.
    const ToolkitImage half = image.copyRegion(0, 0, 2, 1, 0.5);
    EXPECT_EQ(values(half), (std::vector<std::uint16_t>{6, 10}));
    EXPECT_EQ(half.attribute(0x0028, 0x0030), "0.2\\0.4");
    EXPECT_EQ(half.patientId(), "kept");
    // Left and top are in zoomed pixels: output columns 2 to 5 at zoom 2 map to stored columns 1,
    // 1, 2, 2, which gives 3 3 5 5.
    EXPECT_EQ(values(image.copyRegion(2, 0, 4, 1, 2.0)), (std::vector<std::uint16_t>{3, 3, 5, 5}));
    // Covers columns -1 to 1 of rows 1 and 2. Only stored row 1, columns 0 and 1 exist (9 and 11);
    // every other output pixel is 0.
    EXPECT_EQ(values(image.copyRegion(-1, 1, 3, 2, 1.0)), (std::vector<std::uint16_t>{0, 9, 11, 0, 0, 0}));

    image.display().rotation = 1;
    // A quarter turn exchanges the two Pixel Spacing values in the copy.
    EXPECT_EQ(image.copyRegion(0, 0, 2, 4).attribute(0x0028, 0x0030), "0.2\\0.1");
    EXPECT_THROW(image.copyRegion(0, 0, 1, 1, 1.0, 2), StationError);  // frame 2 does not exist
    EXPECT_THROW(image.copyRegion(0, 0, 1, 1, 0.0), StationError);
}

TEST(PixelGeometry, RectangleCopyFillsAnImageSizedByItsAttributes)
{
    const ToolkitImage source = sixPixels();
    ToolkitImage target;
    target.setAttribute(0x0028, 0x0010, 2);
    target.setAttribute(0x0028, 0x0011, 2);
    // Copies stored columns 1 and 2 of both rows into the 2x2 target, giving 2 3 / 5 6; the target
    // takes the source's bits stored.
    target.copyRectangle(source, 1, 0, 2, 2);
    EXPECT_EQ(values(target), (std::vector<std::uint16_t>{2, 3, 5, 6}));
    EXPECT_EQ(target.attributeInt(0x0028, 0x0101), 12);

    // Clipped at the source's edge; the rest of the target stays as it was.
    target.copyRectangle(source, 2, 1, 5, 5, 0, 0);
    // Only stored pixel (2,1), value 6, lies inside the source, so only the target's first sample
    // changes.
    EXPECT_EQ(values(target), (std::vector<std::uint16_t>{6, 3, 5, 6}));

    ToolkitImage colour;
    const quint8 rgb[3] = {1, 2, 3};
    colour.setPixels({rgb, 1, 1, 1, 3, 8, 8, false});
    // A one-pixel colour source cannot be copied into this target.
    EXPECT_THROW(target.copyRectangle(colour, 0, 0, 1, 1), StationError);
}

TEST(PixelGeometry, ViewerRectangleConvertsToStoredPixels)
{
    ToolkitImage image = sixPixels();
    ToolkitDisplay& shown = image.display();
    shown.rotation = 1;  // shown 2 wide and 3 high: 3 6 / 2 5 / 1 4
    shown.zoomInEffect = 2.0;
    shown.scrollXInEffect = 2;  // the viewer's left edge is one displayed pixel in
    ToolkitLabel region;
    region.kind = ToolkitLabel::Rectangle;
    region.left = 0;
    region.top = 2;
    region.width = 2;
    region.height = 4;  // displayed column 1, rows 1 and 2: values 5 and 4
    // Traced: viewer x 0 to 2 plus the scroll of 2 is zoomed x 2 to 4, halved to displayed column
    // 1. Viewer y 2 to 6, halved, is displayed rows 1 to 3. That column and those rows hold 5 and
    // 4, which lie in stored row 1, columns 0 and 1.
    const ToolkitLabel inPixels = image.labelToPixels(region);
    EXPECT_DOUBLE_EQ(inPixels.left, 0);
    EXPECT_DOUBLE_EQ(inPixels.top, 1);
    EXPECT_DOUBLE_EQ(inPixels.width, 2);
    EXPECT_DOUBLE_EQ(inPixels.height, 1);
}
