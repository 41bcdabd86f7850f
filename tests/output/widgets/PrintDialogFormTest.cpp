/*
 * Tests the print dialog for one image. The dialog lists printers from a PrinterStore, shows the
 * film in a preview, switches label overlays and sends the film to a DICOM print peer.
 * PrintStation bundles an OutputStation, its own Settings with short timeouts, and the store's
 * printers. Tests add printers first and then open the form. The FilmPrinter peers accept, refuse
 * or ignore associations. Results are read from signals, the form's widgets, the printer's log and
 * the hardcopy files the accepting peer writes.
 */
#include "FilmPrinter.h"
#include "OutputImages.h"
#include "OutputStation.h"
#include "core/StationError.h"
#include "output/PrinterStore.h"
#include "output/widgets/PrintDialogForm.h"

#include <QDirIterator>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace station;

namespace {

struct PrintStation {
    test::OutputStation output;
    // These Settings belong only to the forms this struct opens; the station's context keeps its
    // own.
    Settings settings;
    PrinterStore printers{output.ctx().store};

    explicit PrintStation(int language = 1) : output(language)
    {
        settings.LocalAET = "STATION";
        settings.ConnectTimeout = 3;
        settings.AssociationTimeout = 2;
        settings.DimseTimeout = 5;
    }

    // Writes the entry, then appends its name to the stored name list, which is where the form
    // finds its printers. filmSize and magnification are list indexes. Bit depth is fixed at index
    // 2, which the form shows as "12", and magnification 1 shows as "CUBIC".
    void addPrinter(const QString& name, int port, int filmSize = 1, int magnification = 0)
    {
        printers.write(PrinterEntry{name, "127.0.0.1", QString::number(port), test::FilmPrinter::aeTitle(), filmSize,
                                    2, magnification});
        printers.setNames(printers.names() << name);
    }

    // The form is shown before it is returned, and the caller owns it. It gets this struct's
    // Settings, not the context's.
    std::unique_ptr<PrintDialogForm> open(const ToolkitImage& image, const QString& comment = QString())
    {
        auto form = std::make_unique<PrintDialogForm>(*output.ctx().texts, output.ctx().messages, output.ctx().logger,
                                                      settings, output.ctx().store, "Corvana-Scan", image, comment);
        form->show();
        return form;
    }
};

// A dark image: whatever is bright on its film is a label.
ToolkitImage darkImage()
{
    // A window 100 wide centred at 60000 has its lower edge at 59950, and pixels below that edge
    // render black.
    ToolkitImage image = test::patientImage("1.2.826.0.8.1", 640, 480);
    image.display().windowLevel = 60000;
    image.display().windowWidth = 100;
    return image;
}

// Counts pixels of frame8() above 200 inside area. Both edges are included, because QRect's right
// and bottom are inclusive. Indexing is row-major, y * width + x, and nothing clips area to the
// image.
int brightPixels(const ToolkitImage& image, QRect area)
{
    const ToolkitPixels p = image.pixels();
    int bright = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            bright += p.frame8()[y * p.width + x] > 200 ? 1 : 0;
    return bright;
}

// Returns the tag text of each label marked visible, in the image's own label order.
QStringList visibleTags(const ToolkitImage& image)
{
    QStringList tags;
    for (const ToolkitLabel& l : image.labels())
        if (l.visible)
            tags << l.tagText;
    return tags;
}

}  // namespace

TEST(PrintDialogForm, OpensWithTheStoredPrintersAndTheFilmInEachLanguage)
{
    const struct {
        int language;
        const char* title;
        const char* print;
        const char* labels;
    } languages[] = {{0, "Drucken", "Drucken", "Beschriftung drucken"},
                     {1, "Print", "Print", "Print Labels"},
                     {2, "Skriv ut", "Skriv ut", "Skriv ut etiketter"}};
    for (const auto& l : languages) {
        PrintStation s(l.language);
        s.addPrinter("Film Radiologie", 104, 1, 1);
        s.addPrinter("Papier", 105, 3, 0);
        // The last-used name is not in the list, so the form selects the first printer and stores
        // that one as last used.
        s.printers.setLastUsed("Printer that went away");
        auto form = s.open(test::patientImage("1.2.826.0.8.2", 640, 480), "Seitenvergleich");
        EXPECT_EQ(form->windowTitle(), l.title);
        EXPECT_EQ(form->printButton->text(), l.print);
        EXPECT_EQ(form->printLabelsCheck->text(), l.labels);
        ASSERT_EQ(form->printerCombo->count(), 2);
        EXPECT_EQ(form->printerCombo->currentText(), "Film Radiologie");
        EXPECT_EQ(form->addressEdit->text(), "127.0.0.1");
        EXPECT_EQ(form->filmSizeEdit->text(), "10IN x 14IN");
        EXPECT_EQ(form->bitDepthEdit->text(), "12");
        EXPECT_EQ(form->magnificationEdit->text(), "CUBIC");
        EXPECT_EQ(s.printers.lastUsed(), "Film Radiologie");
        EXPECT_TRUE(form->printButton->isEnabled());
        EXPECT_EQ(form->filmViewer->imageCount(), 1);
        EXPECT_TRUE(s.output.errorLog().isEmpty()) << s.output.errorLog().toStdString();
        // A short wait lets the preview paint before the window is grabbed.
        QTest::qWait(50);
        test::grabForReview(*form, QString("PrintDialogForm-%1").arg(l.language));

        // Choosing the other printer shows it and remembers it.
        form->printerCombo->setCurrentIndex(1);
        EXPECT_EQ(form->filmSizeEdit->text(), "Paper A3/A4");
        EXPECT_EQ(s.printers.lastUsed(), "Papier");
    }

    // With no printers the combo is empty and Print is disabled.
    PrintStation empty;
    auto form = empty.open(test::patientImage("1.2.826.0.8.3"));
    EXPECT_EQ(form->printerCombo->count(), 0);
    EXPECT_FALSE(form->printButton->isEnabled());
}

TEST(PrintDialogForm, TheLabelSwitchesChangeThePreviewAndTheFilm)
{
    PrintStation s;
    s.addPrinter("Film", 104);
    auto form = s.open(darkImage(), "R");
    // preview is read again after each switch and shows the new tags, so what image(1) returned
    // follows the viewer's later changes.
    const ToolkitImage preview = form->filmViewer->image(1);
    EXPECT_EQ(visibleTags(preview), (QStringList{"name", "id", "dob", "datetime", "wl"}));
    // The area near the top left of the 640x480 film where the patient's name label lands.
    const QRect nameArea(10, 53, 180, 50);
    EXPECT_GT(brightPixels(form->filmPicture(), nameArea), 100);

    QTest::mouseClick(form->imageCommentCheck, Qt::LeftButton);
    EXPECT_TRUE(visibleTags(preview).contains("comment"));
    // From the keyboard: two clicks in a row would make a double click.
    QTest::keyClick(form->printLabelsCheck, Qt::Key_Space);
    EXPECT_EQ(visibleTags(preview), QStringList{"comment"});
    // With labels off and the comment on, the name area goes dark and only the comment stays
    // bright.
    EXPECT_EQ(brightPixels(form->filmPicture(), nameArea), 0);
    EXPECT_GT(brightPixels(form->filmPicture(), QRect(560, 53, 70, 50)), 50);  // the comment at the top right
    QTest::keyClick(form->imageCommentCheck, Qt::Key_Space);
    EXPECT_TRUE(visibleTags(preview).isEmpty());
    // Both switches off: no pixel of the whole film is bright.
    EXPECT_EQ(brightPixels(form->filmPicture(), QRect(0, 0, 640, 480)), 0);

    // Without a comment the switch has nothing to add.
    auto plain = s.open(darkImage(), "");
    QTest::mouseClick(plain->imageCommentCheck, Qt::LeftButton);
    EXPECT_FALSE(visibleTags(plain->filmViewer->image(1)).contains("comment"));
}

TEST(PrintDialogForm, PrintsTheFilmWithItsLabelsWhileTheWindowGoesOnRepainting)
{
    test::FilmPrinter printer;
    ASSERT_TRUE(printer.isReady());
    PrintStation s;
    // Film size index 0 and magnification index 2, which the peer's log shows as 8INX10IN and
    // LINEAR.
    s.addPrinter("Film", printer.port(), 0, 2);
    ToolkitImage image = darkImage();
    image.display().rotation = 3;
    auto form = s.open(image);
    QSignalSpy printed(form.get(), &PrintDialogForm::printed);

    QTest::mouseClick(form->printButton, Qt::LeftButton);
    EXPECT_EQ(form->filmSizeEdit->text(), "8INx10IN");
    // Waits up to 30 seconds. On failure, the message includes the printer's log.
    ASSERT_TRUE(printed.wait(30000)) << printer.log().toStdString();
    EXPECT_FALSE(form->isPrinting());
    EXPECT_TRUE(form->printButton->isEnabled());
    EXPECT_TRUE(form->isVisible());  // the dialog stays open
    EXPECT_EQ(form->statusLabel->text(), s.output.ctx().messages.text(11));

    const QString log = printer.log();
    // The peer's log records the standard 1,1 film format, landscape orientation, the film size
    // and the magnification.
    EXPECT_TRUE(log.contains("STANDARD\\1,1"));
    EXPECT_TRUE(log.contains("LANDSCAPE"));
    EXPECT_TRUE(log.contains("8INX10IN"));
    EXPECT_TRUE(log.contains("LINEAR"));
    QStringList hardcopies;
    // Hardcopy files named HG_* in the printer's database folder; one film gives exactly one.
    QDirIterator it(printer.folder() + "/database", {"HG_*"}, QDir::Files);
    while (it.hasNext())
        hardcopies << it.next();
    ASSERT_EQ(hardcopies.size(), 1);
    const ToolkitImage film = ToolkitImage::readDicom(hardcopies.first());
    // Rotation 3 turns the 640x480 image so that its width becomes 480.
    EXPECT_EQ(film.width(), 480);  // turned as the viewer showed it
    EXPECT_GT(brightPixels(film, QRect(10, 53, 300, 50)), 100);  // the patient's name on the film
}

TEST(PrintDialogForm, ARefusingOrSilentPrinterEndsInTheErrorBoxAndALogLine)
{
    test::RefusingPrinter refusing;
    ASSERT_TRUE(refusing.isReady());
    test::SilentPrinter silent;
    const struct {
        const char* name;
        int port;
        int number;
    } cases[] = {{"refused", refusing.port(), StationError::AssociationRejected},
                 {"silent", silent.port(), StationError::AssociationTimeout}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintStation s;
        s.addPrinter("Film", c.port);
        auto form = s.open(test::patientImage("1.2.826.0.8.4"));
        QString shown;
        test::whenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        // Ticks every 20 ms while the form prints. The silent case waits out the two-second
        // association timeout, about 100 ticks if the loop keeps running, so more than 40 shows
        // that it was never blocked.
        int ticks = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            ++ticks;
            // While the printer keeps the film, the window takes no second Print and no Close.
            if (form->isPrinting()) {
                EXPECT_FALSE(form->printButton->isEnabled());
                EXPECT_FALSE(form->closeButton->isEnabled());
            }
        });
        heartbeat.start(20);
        QSignalSpy failed(form.get(), &PrintDialogForm::printFailed);
        QTest::mouseClick(form->printButton, Qt::LeftButton);
        // The failure must arrive within 20 seconds. Its first argument is the error number, and
        // the box text starts with "#<number>: ".
        ASSERT_TRUE(failed.wait(20000));
        EXPECT_EQ(failed.first().value(0).toInt(), c.number);
        EXPECT_TRUE(shown.startsWith(QString("#%1: ").arg(c.number))) << shown.toStdString();
        // The error log names the form and its print handler, and Print is enabled again
        // afterwards.
        EXPECT_TRUE(s.output.errorLog().contains("PrintDialogForm cmdPrint_Click"));
        EXPECT_TRUE(form->printButton->isEnabled());
        if (c.number == StationError::AssociationTimeout) {
            EXPECT_GT(ticks, 40);  // two seconds of waiting: the event loop ran all along
        }
    }
}
