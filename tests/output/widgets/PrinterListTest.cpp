/*
 * Tests the printer editor and the printer list that drives it. EditPrinterForm checks its fields
 * on OK, marks the ones it refuses and keeps the dialog open until all of them pass; then it
 * writes the entry to the PrinterStore. PrinterList fills a QTreeWidget from the store's names,
 * and opens the editor to add or edit a printer. The editor and the list share one store built
 * over the station's context, so each test checks the widgets and the store side by side.
 */
#include "OutputStation.h"
#include "output/widgets/EditPrinterForm.h"
#include "output/widgets/PrinterList.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace station;

namespace {

// For each field: select all, delete, then type the text key by key, so the field's input filter
// sees each key. An empty text leaves the field empty.
void fillIn(EditPrinterForm* editor, const QString& name, const QString& ip, const QString& port, const QString& aet)
{
    for (auto [field, text] : {std::pair{editor->nameEdit, name}, std::pair{editor->addressEdit, ip},
                               std::pair{editor->portEdit, port}, std::pair{editor->calledAeEdit, aet}}) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
}

}  // namespace

TEST(EditPrinterForm, StoresAFilledEntryAndMarksWhatIsMissingOrTaken)
{
    test::OutputStation s;
    const PrinterStore printers(s.ctx().store);
    printers.write(PrinterEntry{"Papier", "10.0.0.8", "104", "PAPER", 3, 0, 0});
    printers.setNames({"Papier"});

    EditPrinterForm editor(EditPrinterForm::Mode::Add, printers, *s.ctx().texts, s.ctx().logger);
    editor.show();
    EXPECT_EQ(editor.filmSizeCombo->currentText(), "8IN x 10IN");
    // Address and port take digits and dots only.
    fillIn(&editor, "  ", "10.0.x0.7a", "1o4", "");
    EXPECT_EQ(editor.addressEdit->text(), "10.0.0.7");
    EXPECT_EQ(editor.portEdit->text(), "14");
    // A blank name and an empty called AE keep the dialog open and are marked. The filtered
    // address passes.
    QTest::mouseClick(editor.okButton, Qt::LeftButton);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(EditPrinterForm::isMarked(editor.nameEdit));
    EXPECT_FALSE(EditPrinterForm::isMarked(editor.addressEdit));
    EXPECT_TRUE(EditPrinterForm::isMarked(editor.calledAeEdit));
    QTest::keyClicks(editor.calledAeEdit, "D");
    EXPECT_FALSE(EditPrinterForm::isMarked(editor.calledAeEdit));  // editing makes it white again

    // Each row is refused. "papier" differs from the stored "Papier" only in case. A name with a
    // semicolon is refused. Ports 70000 and 0 are refused.
    const struct {
        const char* name;
        const char* port;
        bool nameMarked, portMarked;
    } refused[] = {{"papier", "104", true, false}, {"A;B", "104", true, false}, {"Film", "70000", false, true},
                   {"Film", "0", false, true}};
    for (const auto& r : refused) {
        fillIn(&editor, r.name, "10.0.0.7", r.port, "FILMPRINTER");
        QTest::mouseClick(editor.okButton, Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible()) << r.name;
        EXPECT_EQ(EditPrinterForm::isMarked(editor.nameEdit), r.nameMarked) << r.name;
        EXPECT_EQ(EditPrinterForm::isMarked(editor.portEdit), r.portMarked) << r.port;
    }

    // Spaces around the name are trimmed before it is stored.
    fillIn(&editor, " Film Radiologie ", "10.0.0.7", "104", "FILMPRINTER");
    editor.filmSizeCombo->setCurrentIndex(1);
    editor.magnificationCombo->setCurrentIndex(2);
    QTest::mouseClick(editor.okButton, Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Film size index 1 (the combo choice), bit depth index 0 and magnification index 2.
    const PrinterEntry stored{"Film Radiologie", "10.0.0.7", "104", "FILMPRINTER", 1, 0, 2};
    EXPECT_EQ(editor.entry(), stored);
    EXPECT_EQ(printers.read("Film Radiologie"), stored);
}

TEST(EditPrinterForm, EditModeStartsFromTheEntryWithCaptionsInEachLanguage)
{
    const struct {
        int language;
        const char* title;
        const char* filmSizeLabel;
    } languages[] = {{0, "Drucker", "Filmformat:"}, {1, "Printer", "Film size:"}, {2, "Skrivare", "Filmformat:"}};
    for (const auto& l : languages) {
        test::OutputStation s(l.language);
        const PrinterStore printers(s.ctx().store);
        // Indexes 2, 1 and 2 show as "14IN x 17IN", bit depth "10" and "LINEAR".
        const PrinterEntry film{"Film", "10.0.0.7", "104", "FILMPRINTER", 2, 1, 2};
        EditPrinterForm editor(EditPrinterForm::Mode::Edit, printers, *s.ctx().texts, s.ctx().logger, film);
        EXPECT_EQ(editor.windowTitle(), l.title);
        EXPECT_EQ(editor.findChild<QLabel*>("lblFilmSize")->text(), l.filmSizeLabel);
        EXPECT_EQ(editor.nameEdit->text(), "Film");
        EXPECT_EQ(editor.filmSizeCombo->currentText(), "14IN x 17IN");
        EXPECT_EQ(editor.bitDepthCombo->currentText(), "10");
        EXPECT_EQ(editor.magnificationCombo->currentText(), "LINEAR");
        EXPECT_TRUE(s.errorLog().isEmpty()) << s.errorLog().toStdString();
        editor.show();
        test::grabForReview(editor, QString("EditPrinterForm-%1").arg(l.language));
    }
}

TEST(PrinterList, AddEditAndDeleteKeepTheStoreAndTheListAlike)
{
    test::OutputStation s;
    const PrinterStore printers(s.ctx().store);
    printers.write(PrinterEntry{"Papier", "10.0.0.8", "104", "PAPER", 3, 0, 0});
    printers.setNames({"Papier"});
    QWidget dialog;
    auto* view = new QTreeWidget(&dialog);
    // Seven columns; column 4 holds the film size text.
    view->setColumnCount(7);
    PrinterList list(view, s.ctx().store, *s.ctx().texts, s.ctx().logger, &dialog);
    list.fill();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(4), "Paper A3/A4");

    // A cancelled add leaves neither a row nor a name.
    test::whenModal<EditPrinterForm>([](EditPrinterForm* editor) { editor->cancelButton->click(); });
    list.add();
    EXPECT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(printers.names(), QStringList{"Papier"});

    test::whenModal<EditPrinterForm>([](EditPrinterForm* editor) {
        fillIn(editor, "Film", "10.0.0.7", "104", "FILMPRINTER");
        editor->filmSizeCombo->setCurrentIndex(1);
        editor->okButton->click();
    });
    list.add();
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(1)->text(4), "10IN x 14IN");
    EXPECT_EQ(printers.names(), (QStringList{"Papier", "Film"}));

    // Renaming in the editor moves the keys to the new name.
    view->setCurrentItem(view->topLevelItem(1));
    QString offeredFilmSize;
    test::whenModal<EditPrinterForm>([&](EditPrinterForm* editor) {
        offeredFilmSize = editor->filmSizeCombo->currentText();
        fillIn(editor, "Film OG", "10.0.0.9", "104", "FILMPRINTER");
        editor->okButton->click();
    });
    list.edit();
    EXPECT_EQ(offeredFilmSize, "10IN x 14IN");
    EXPECT_EQ(printers.names(), (QStringList{"Papier", "Film OG"}));
    EXPECT_EQ(printers.read("Film OG").ip, "10.0.0.9");
    // The old name's entry is gone, so reading it gives an empty address.
    EXPECT_EQ(printers.read("Film").ip, "");

    view->setCurrentItem(view->topLevelItem(0));
    // remove works on the current row and takes the name and its entry out of the store.
    list.remove();
    EXPECT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(printers.names(), QStringList{"Film OG"});
    EXPECT_EQ(printers.read("Papier").ip, "");
}
