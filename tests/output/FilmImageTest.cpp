/*
 * Tests FilmImage, which turns a viewer's image into a separate copy for film printing. The checks
 * cover the patient labels it stacks on that copy, the comment label that can be switched on and
 * off, and how rotation and flip are baked into the pixels. PrinterStore is also tested; it keeps
 * printer settings in the settings store under each printer's name, along with an ordered name
 * list. Each FilmImage test builds its own TestStation to supply the logger.
 */
#include "OutputImages.h"
#include "output/FilmImage.h"
#include "output/PrinterStore.h"
#include "support/TestStation.h"
#include "core/DateTexts.h"

#include <gtest/gtest.h>

using namespace station;

namespace {

// Returns a pointer into the film's current label list. The pointer is valid only until a call
// such as showComment changes that list.
const ToolkitLabel* labelTagged(const FilmImage& film, const QString& tag)
{
    for (const ToolkitLabel& l : film.image().labels())
        if (l.tagText == tag)
            return &l;
    return nullptr;
}

// Reads the first frame as 16-bit values stored row by row; x must be below width and y below
// height.
int pixel(const ToolkitImage& image, int x, int y) { return image.pixels().frame16()[y * image.width() + x]; }

}  // namespace

TEST(FilmImage, LabelsStackFromTheTopInTheFontOfThePrinterSettings)
{
    test::TestStation station;
    ToolkitImage source = test::patientImage("1.2.826.0.7.1");
    source.display().windowWidth = 1500;
    source.display().windowLevel = 700;
    Settings settings;
    settings.FontType = "DejaVu Sans";
    settings.FontSize = 24;
    settings.FontBold = true;
    // LabelFont::from copies the face, size and boldness from the printer settings into every
    // label.
    const FilmImage film(source, FilmImage::LabelFont::from(settings), false, "ignored", station.context().logger);

    const struct {
        const char* tag;
        QString text;
        double top;
    } expected[] = {
        {"name", "Müller, Anna", 29},
        {"id", "PID-4711", 77},
        {"dob", DateTexts::shortDate(QDate(1980, 1, 2)), 125},
        {"datetime", "20240315 / 101530", 173},
        {"wl", "W: 1500 / L: 700", 221},
    };
    // The expected tops start at 29 and step by 48, twice the font size of 24, and every label is
    // placed at left 10.
    ASSERT_EQ(film.image().labels().size(), 5);
    for (const auto& e : expected) {
        const ToolkitLabel* l = labelTagged(film, e.tag);
        ASSERT_TRUE(l) << e.tag;
        EXPECT_EQ(l->text, e.text) << e.tag;
        EXPECT_EQ(l->top, e.top) << e.tag;
        EXPECT_EQ(l->left, 10) << e.tag;
        EXPECT_EQ(l->fontName, "DejaVu Sans");
        EXPECT_EQ(l->fontSize, 24);
        EXPECT_TRUE(l->fontBold);
        EXPECT_EQ(l->foreColour, 0xFFFFFFu);
        EXPECT_TRUE(l->visible);
        EXPECT_TRUE(l->scalesWithImage);
    }
    // No comment asked for, so none despite the text.
    EXPECT_FALSE(labelTagged(film, "comment"));
    EXPECT_TRUE(station.readFile("Logs/Error.log").isEmpty());
}

TEST(FilmImage, LabelSwitchesHideAllButTheCommentAndTheCommentComesAndGoes)
{
    test::TestStation station;
    // Uses the default LabelFont. Its tops follow the same pattern with a first line at 53 and
    // steps of 96, as the wl check below shows: 48 + 4 × 96 + 5 = 437.
    FilmImage film(test::patientImage("1.2.826.0.7.2"), FilmImage::LabelFont{}, true, "Seitenvergleich",
                   station.context().logger);
    const ToolkitLabel* comment = labelTagged(film, "comment");
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->text, "Seitenvergleich");
    EXPECT_EQ(comment->top, 53);  // offset 0, apart from the stack
    EXPECT_EQ(comment->left, 0);
    // The comment stands outside the label stack: it is right-aligned and placed at left 0.
    EXPECT_EQ(comment->alignment, ToolkitLabel::Right);
    EXPECT_EQ(labelTagged(film, "wl")->top, 48 + 4 * 96 + 5);

    // Hiding the labels leaves only the comment visible, which the loop checks label by label.
    film.setLabelsVisible(false);
    for (const ToolkitLabel& l : film.image().labels())
        EXPECT_EQ(l.visible, l.tagText == "comment") << l.tagText.toStdString();
    film.setLabelsVisible(true);

    film.showComment(false, "Seitenvergleich");
    EXPECT_FALSE(labelTagged(film, "comment"));
    // Removing the comment leaves the five patient labels.
    EXPECT_EQ(film.image().labels().size(), 5);
    film.showComment(true, "   ");  // an empty comment adds nothing
    EXPECT_FALSE(labelTagged(film, "comment"));
    film.showComment(true, "Nachaufnahme");
    film.showComment(true, "Nachaufnahme");
    // Two identical calls still give six labels, so there is one comment, not two.
    EXPECT_EQ(film.image().labels().size(), 6);
}

TEST(FilmImage, TheFilmShowsTheImageAsTheViewerDoes)
{
    test::TestStation station;
    const struct {
        int rotation;
        int flip;
        const char* orientation;
        int width;
        // Where the source's top-left pixel lands on the film.
        int x, y;
    } cases[] = {{0, 0, "PORTRAIT", 96, 0, 0},   {1, 0, "LANDSCAPE", 64, 0, 95}, {2, 0, "PORTRAIT", 96, 95, 63},
                 {3, 0, "LANDSCAPE", 64, 63, 0}, {0, 1, "PORTRAIT", 96, 95, 0}};
    for (const auto& c : cases) {
        ToolkitImage source = test::patientImage("1.2.826.0.7.3");
        source.display().rotation = c.rotation;
        source.display().flip = c.flip;
        source.display().edgeStrength = 2;
        source.display().edgeLength = 5;
        const FilmImage film(source, FilmImage::LabelFont{}, false, QString(), station.context().logger);
        EXPECT_EQ(film.filmOrientation(), c.orientation) << c.rotation;
        EXPECT_EQ(film.isQuarterTurned(), (c.rotation & 1) == 1);
        ASSERT_EQ(film.image().width(), c.width) << c.rotation;
        // The ramp's value 0 occurs only at the source's top-left pixel, because every other pixel
        // has a positive x or y share. Finding it therefore locates where that corner went:
        // rotation 1 puts it at (0, 95) on the 64-wide landscape film, and flip 1 puts it at (95,
        // 0).
        EXPECT_EQ(pixel(film.image(), c.x, c.y), pixel(source, 0, 0)) << c.rotation << "/" << c.flip;
        // Rotation and flip now live in the pixels, so the film's display state has none left,
        // while the window width and edge length are carried over.
        EXPECT_EQ(film.image().display().rotation, 0);
        EXPECT_EQ(film.image().display().flip, 0);
        EXPECT_EQ(film.image().display().windowWidth, 4000);
        EXPECT_EQ(film.image().display().edgeLength, 5);
        EXPECT_TRUE(film.image().display().fitToWindow);
        EXPECT_EQ(film.image().patientId(), "PID-4711");
        // The viewer's own image is left as it was.
        EXPECT_EQ(source.display().rotation, c.rotation);
    }
}

TEST(PrinterStore, PrintersKeepTheirKeysUnderTheirNameAndTheListItsOrder)
{
    test::TestStation station;
    const PrinterStore printers(station.context().store);
    EXPECT_TRUE(printers.names().isEmpty());

    PrinterEntry film{"Film Radiologie", "10.0.0.7", "104", "FILMPRINTER", 1, 2, 1};
    PrinterEntry paper{"Papier", "10.0.0.8", "5040", "PAPER", 3, 0, 0};
    printers.write(film);
    printers.write(paper);
    printers.setNames({"Film Radiologie", "Papier"});
    // The ordered name list is kept as one ';'-joined text under Printers/KeyNames.
    EXPECT_EQ(station.context().store.text("Printers", "KeyNames", ""), "Film Radiologie;Papier");
    EXPECT_EQ(printers.read("Film Radiologie"), film);
    EXPECT_EQ(printers.read("film radiologie").ip, "10.0.0.7");  // the store knows no case
    // The text getters turn the entry's stored indices into the wording used for the printer.
    EXPECT_EQ(film.filmSizeText(), "10IN x 14IN");
    EXPECT_EQ(film.bitDepthText(), "12");
    EXPECT_EQ(film.magnificationText(), "CUBIC");

    // Missing indices read as 0; empty names from older lists are skipped.
    printers.printerKeys().setText("Old", "IP", "10.0.0.9");
    station.context().store.setText("Printers", "KeyNames", "Film Radiologie;;Old;");
    EXPECT_EQ(printers.names(), (QStringList{"Film Radiologie", "Old"}));
    // Old has only an IP key, so its film size index reads as 0.
    EXPECT_EQ(printers.read("Old").filmSize, 0);

    printers.removeEntry("Papier");
    // A removed printer reads back with empty fields, and the other entry is left untouched.
    EXPECT_EQ(printers.read("Papier").ip, "");
    EXPECT_EQ(printers.read("Film Radiologie"), film);

    EXPECT_FALSE(PrinterEntry::isUsableName(" "));
    // A ';' would split the KeyNames list shown above.
    EXPECT_FALSE(PrinterEntry::isUsableName("A;B"));
    EXPECT_TRUE(PrinterEntry::isUsableName("Film 2 [OG]"));
}
