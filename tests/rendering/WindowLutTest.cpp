/*
 * Tests the window lookup that turns stored samples into 8-bit greys. It covers the clamped ends
 * and rising line of displayValue, inversion by a negative width, and a threshold for widths below
 * 2. It also covers how raw 16-bit words are masked and sign-extended into table indices, and
 * windows far outside the value range. table() gives a 65536-entry table indexed by the raw word.
 * ImageRenderer must match a reference renderer on every byte.
 */
#include "support/images/SyntheticImage.h"
#include "rendering/ImageRenderer.h"
#include "support/reference/ReferenceRenderer.h"
#include "rendering/WindowLut.h"

#include <gtest/gtest.h>

using namespace station;
using test::SyntheticImage;

namespace {

// Only the stored bits and the sign vary here; 16 bits are always allocated.
ToolkitPixels wordFormat(int bitsStored, bool isSigned)
{
    ToolkitPixels p;
    p.bitsAllocated = 16;
    p.bitsStored = bitsStored;
    p.isSigned = isSigned;
    return p;
}

}  // namespace

TEST(WindowLut, EndsClampToBlackAndWhiteAndTheLineRisesInBetween)
{
    // Width 100, level 1000: black up to 950, white above 1049.
    struct Case {
        double value;
        int grey;
    };
    // The expected greys fit (v - 999.5) / 99 + 0.5 times 255, truncated. 951 gives 0.0101 x 255 =
    // 2.6, shown as 2. 1000 gives 128.8, shown as 128. 950 and 1049 land exactly on 0 and 255.
    const Case cases[] = {{-5000, 0}, {949, 0}, {950, 0}, {951, 2}, {999, 126}, {1000, 128},
                          {1048, 252}, {1049, 255}, {1050, 255}, {60000, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowLut::displayValue(c.value, 100, 1000), c.grey) << c.value;
}

TEST(WindowLut, NegativeWidthShowsTheSameWindowInverted)
{
    WindowLut normal;
    WindowLut inverted;
    const ToolkitPixels format = wordFormat(12, false);
    const quint8* a = normal.table(format, 700, 2100);
    const quint8* b = inverted.table(format, -700, 2100);
    ASSERT_EQ(normal.size(), 65536);
    // Each side truncates its own line, so the two may sum to 254 between the ends.
    for (int raw = 0; raw < normal.size(); ++raw) {
        ASSERT_GE(a[raw] + b[raw], 254) << raw;
        ASSERT_LE(a[raw] + b[raw], 255) << raw;
        // Only indices inside the 12-bit range must not rise; above 4095 the top bits are dropped,
        // so 4096 maps back to 0 and would break the check.
        if (raw > 0 && raw < 4096) {
            ASSERT_LE(b[raw], b[raw - 1]) << raw;
        }
    }
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[4095], 0);
}

TEST(WindowLut, WidthBelowTwoIsAThresholdAtTheLevel)
{
    for (int width : {1, 0, -1}) {
        SCOPED_TRACE(width);
        // Below width 2 the window is a step at the level: values under it give black, or white
        // when inverted, and the level itself gives the other end.
        const int low = width < 0 ? 255 : 0;
        EXPECT_EQ(WindowLut::displayValue(99, width, 100), low);
        EXPECT_EQ(WindowLut::displayValue(100, width, 100), 255 - low);
    }
}

TEST(WindowLut, TableIndexIsTheRawSampleWithUnusedBitsDroppedAndSignExtended)
{
    WindowLut lut;
    // 12 of 16 bits, unsigned: garbage in the top nibble is ignored.
    const quint8* unsignedTable = lut.table(wordFormat(12, false), 4096, 2048);
    // The top nibble is dropped, so 0xF000 | 100 must give the grey of 100.
    EXPECT_EQ(unsignedTable[0xF000 | 100], WindowLut::displayValue(100, 4096, 2048));
    // 12 of 16 bits, signed: 0xFFF is -1, 0x800 the most negative value.
    const quint8* signedTable = lut.table(wordFormat(12, true), 4096, 0);
    // In 12 bits, 0x0FFF has the sign bit set and decodes to -1, and 0x0800 decodes to -2048.
    EXPECT_EQ(signedTable[0x0FFF], WindowLut::displayValue(-1, 4096, 0));
    EXPECT_EQ(signedTable[0x0800], WindowLut::displayValue(-2048, 4096, 0));
    EXPECT_EQ(WindowLut::decode(0xFFFF, 16, true), -1);
    // Unsigned, the top bit belongs to the value: 0x8000 stays 32768.
    EXPECT_EQ(WindowLut::decode(0x8000, 16, false), 0x8000);
}

TEST(WindowLut, RendererMatchesTheLibraryRendererGreyForGrey)
{
    struct Case {
        SyntheticImage image;
        int width;
        int level;
    };
    const Case cases[] = {
        {SyntheticImage::detector(257, 131, 14), 4000, 6000},
        {SyntheticImage::detector(257, 131, 14), 1, 8000},
        {SyntheticImage::detector(257, 131, 14), 2, 8000},
        {SyntheticImage::detector(257, 131, 14), 60000, -100},
        {SyntheticImage::detector(257, 131, 14), -3000, 9000},
        {SyntheticImage::detector(257, 131, 12), 733, 1501},
        {SyntheticImage::detector(257, 131, 16, true), 20000, -1000},
        {SyntheticImage::bytesOf(4, 2, {0, 1, 64, 127, 128, 200, 254, 255}), 100, 128},
    };
    ImageRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.image.bitsStored << " window " << c.width << "/" << c.level);
        ToolkitDisplay display;
        display.windowWidth = c.width;
        display.windowLevel = c.level;
        const QSize size(c.image.width, c.image.height);
        ReferenceRenderer reference(c.image.pixels());
        ASSERT_TRUE(reference.isValid());
        // At the image's own size the two renderers must agree on every byte, with no tolerance,
        // including widths 1 and 2, a negative width and signed 16-bit samples.
        const std::vector<quint8> expected = reference.render(c.width, c.level, size.width(), size.height());
        ASSERT_FALSE(expected.empty());
        const std::vector<quint8> ours = renderer.renderGrey(c.image.pixels(), display, size);
        ASSERT_EQ(ours.size(), expected.size());
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], expected[i]) << "pixel " << i;
    }
}

TEST(WindowLut, WindowsFarOutsideTheValueRangeGiveAllBlackOrAllWhite)
{
    WindowLut lut;
    const ToolkitPixels format = wordFormat(16, true);
    // A level of 2000000000 puts the whole signed 16-bit range below the window, so every entry is
    // black, including 0x8000, the most negative value.
    const quint8* high = lut.table(format, 10, 2000000000);
    EXPECT_EQ(high[0], 0);
    EXPECT_EQ(high[0x7FFF], 0);
    EXPECT_EQ(high[0x8000], 0);
    const quint8* low = lut.table(format, -2000000000, -2000000000);
    EXPECT_EQ(low[0x8000], 0);  // inverted, everything above the window: black
    EXPECT_EQ(low[0x7FFF], 0);
}
