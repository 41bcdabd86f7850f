/*
 * Tests PrintJob against DCMTK peers in three ways. First, how a printer entry's stored indices
 * and texts become the film attributes that are sent. Second, one full print to a local dcmprscp,
 * whose dumps and stored objects are then inspected. Third, the failures that a refusing, a silent
 * or an absent printer must produce within short timeouts. Each job prints one film and reports
 * through its printed or failed signal.
 */
#include "FilmPrinter.h"
#include "OutputImages.h"
#include "core/SettingsStore.h"
#include "core/StationError.h"
#include "output/FilmImage.h"
#include "output/PrintJob.h"
#include "output/PrinterStore.h"
#include "support/TestStation.h"

#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Film size index 2 and magnification index 1 by default, which the print test expects to arrive
// as 14INX17IN and CUBIC.
PrinterEntry filmPrinter(int port, int filmSize = 2, int magnification = 1)
{
    PrinterEntry entry;
    entry.name = "Film";
    entry.ip = "127.0.0.1";
    entry.port = QString::number(port);
    entry.aeTitle = test::FilmPrinter::aeTitle();
    entry.filmSize = filmSize;
    entry.magnification = magnification;
    return entry;
}

// Short enough that each failing case below ends well inside its 10 s bound.
NetworkTimeouts shortTimeouts()
{
    NetworkTimeouts t;
    t.connectSeconds = 3;
    t.associationSeconds = 2;
    t.dimseSeconds = 5;
    return t;
}

// Returns dcmdump's text for a DICOM file, or whatever it printed within 10 s.
QString dump(const QString& file)
{
    QProcess dcmdump;
    dcmdump.start("dcmdump", {file});
    dcmdump.waitForFinished(10000);
    return QString::fromLocal8Bit(dcmdump.readAllStandardOutput());
}

}  // namespace

TEST(PrintJob, FilmSizesAndMagnificationsAsThePrinterGetsThem)
{
    const struct {
        int filmSize;
        const char* field;
        const char* sent;
    } sizes[] = {{0, "8INx10IN", "8INX10IN"}, {1, "10INx14IN", "10INX14IN"}, {2, "14INx17IN", "14INX17IN"},
                 {3, "Paper A3/A4", ""}, {7, "", ""}};
    // Indices 0 to 2 map to film size IDs with an upper-case X. Index 3, a paper size, and index
    // 7, out of range, send no ID.
    for (const auto& s : sizes) {
        PrinterEntry entry = filmPrinter(104, s.filmSize);
        EXPECT_EQ(PrinterEntry::filmSizeField(entry.filmSizeText()), s.field) << s.filmSize;
        const auto film = PrintJob::Film::forPrinter(entry, "STATION", NetworkTimeouts{}, "PORTRAIT", ToolkitImage());
        EXPECT_EQ(film.filmSizeId, s.sent) << s.filmSize;
    }
    // Magnification index 2 gives LINEAR, the port text becomes a number, and the spaces around
    // the calling AE title are trimmed.
    const auto film = PrintJob::Film::forPrinter(filmPrinter(4104, 0, 2), " STATION ", NetworkTimeouts{}, "LANDSCAPE",
                                                 ToolkitImage());
    EXPECT_EQ(film.magnificationType, "LINEAR");
    EXPECT_EQ(film.printer.port, 4104);
    EXPECT_EQ(film.printer.callingAeTitle, "STATION");
    EXPECT_EQ(film.printer.calledAeTitle, "FILMPRINTER");
    EXPECT_EQ(film.imageDisplayFormat, "STANDARD\\1,1");
}

TEST(PrintJob, PrintsOneFilmOnADicomPrinter)
{
    test::FilmPrinter printer;
    ASSERT_TRUE(printer.isReady()) << printer.log().toStdString();
    test::TestStation station;
    ToolkitImage source = test::patientImage("1.2.826.0.6.1", 120, 80);
    // Rotation 1 on a 120 × 80 source gives a quarter-turned film, so the film is LANDSCAPE and
    // the printed picture is 80 wide and 120 high.
    source.display().rotation = 1;
    const FilmImage film(source, FilmImage::LabelFont{}, false, QString(), station.context().logger);
    const ToolkitImage picture = film.image().displayedCopy();

    PrintJob job;
    QSignalSpy printed(&job, &PrintJob::printed);
    QSignalSpy failed(&job, &PrintJob::failed);
    ASSERT_TRUE(job.start(PrintJob::Film::forPrinter(filmPrinter(printer.port()), "STATION", shortTimeouts(),
                                                     film.filmOrientation(), picture)));
    EXPECT_FALSE(job.start(PrintJob::Film{}));  // one film at a time
    // On a timeout, the message shows the failure text if failed fired, and otherwise the server's
    // log.
    ASSERT_TRUE(printed.wait(30000)) << (failed.isEmpty() ? printer.log() : failed.first().value(1).toString()).toStdString();

    const QString log = printer.log();
    EXPECT_TRUE(log.contains("STANDARD\\1,1")) << log.toStdString();
    EXPECT_TRUE(log.contains("LANDSCAPE"));
    EXPECT_TRUE(log.contains("14INX17IN"));
    EXPECT_TRUE(log.contains("CUBIC"));
    // The printer kept one film (a stored print) with one image box, and the image it printed.
    const QStringList stored = printer.storedObjects();
    // The sorted list puts the printed image first and the stored print, whose name starts with
    // SP_, second.
    ASSERT_EQ(stored.size(), 2) << stored.join(", ").toStdString();
    const QString storedPrint = dump(stored.value(1));
    ASSERT_TRUE(QFileInfo(stored.value(1)).fileName().startsWith("SP_")) << stored.value(1).toStdString();
    EXPECT_EQ(storedPrint.count("(2010,0010)"), 1) << storedPrint.toStdString();
    EXPECT_TRUE(storedPrint.contains("(2010,0010) ST [STANDARD\\1,1]")) << storedPrint.toStdString();
    EXPECT_TRUE(storedPrint.contains("(2010,0040) CS [LANDSCAPE]"));
    EXPECT_TRUE(storedPrint.contains("(2010,0050) CS [14INX17IN]"));
    EXPECT_TRUE(storedPrint.contains("(2010,0060) CS [CUBIC]"));
    EXPECT_EQ(storedPrint.count("(2020,0010) US 1"), 1);  // image box position 1, once
    const ToolkitImage printedImage = ToolkitImage::readDicom(stored.value(0));
    ASSERT_EQ(printedImage.width(), 80);  // the quarter turn is in the pixels
    ASSERT_EQ(printedImage.height(), 120);
    EXPECT_EQ(QByteArray(static_cast<const char*>(printedImage.pixels().data), 80 * 120),
              QByteArray(static_cast<const char*>(picture.pixels().data), 80 * 120));
}

TEST(PrintJob, ARefusedOrSilentPrinterEndsInAFailureWithinTheTimeouts)
{
    test::RefusingPrinter refusing;
    ASSERT_TRUE(refusing.isReady());
    test::SilentPrinter silent;
    struct Case {
        const char* name;
        PrinterEntry entry;
        int number;
    } cases[] = {
        {"refused", filmPrinter(refusing.port()), StationError::AssociationRejected},
        {"no answer", filmPrinter(silent.port()), StationError::AssociationTimeout},
        {"nothing listening", filmPrinter(test::SilentPrinter::closedPort()), StationError::ConnectionRefused},
    };
    const ToolkitImage picture = test::patientImage("1.2.826.0.6.2").displayedCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintJob job;
        QSignalSpy failed(&job, &PrintJob::failed);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(job.start(PrintJob::Film::forPrinter(c.entry, "STATION", shortTimeouts(), "PORTRAIT", picture)));
        ASSERT_TRUE(failed.wait(20000));
        // failed carries the StationError number as its first argument and the message text as its
        // second.
        EXPECT_EQ(failed.first().value(0).toInt(), c.number) << failed.first().value(1).toString().toStdString();
        EXPECT_LT(clock.elapsed(), 10000);
    }
}
