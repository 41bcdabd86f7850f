/*
 * Exercises the database browser window and its image list through simulated clicks and
 * keystrokes. BrowserStation fills the database with four patients whose studies fall today,
 * yesterday, and 20 and 40 days back, each with two images. It then shows the browser with today
 * pinned. search() sets the mode, name, ID and period as a user would, waits for the background
 * search to end and returns the last names in the model. The tests cover matching and period
 * filters, the stored mode, numeric-aware sorting, taking over a patient from the row menu, and
 * the image list's open, preview, delete and placement behaviour.
 */
#include "WindowStation.h"

#include "core/SettingsStore.h"
#include "database/widgets/DatabaseBrowser.h"
#include "database/widgets/ImagesForm.h"

#include <QHeaderView>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::ModalAnswers;
using test::WindowStation;

namespace {
const QDate Today(2024, 3, 22);

// Four patients, each with one study of two images.
struct BrowserStation : WindowStation {
    DatabaseBrowser browser{ctx};

    BrowserStation()
    {
        // Period filters such as Yesterday or Last 30 days are measured from this fixed day.
        browser.today = [] { return Today; };
        const struct {
            const char* id;
            const char* last;
            const char* first;
            QDate birth;
            const char* sex;
            QDateTime study;
        } patients[] = {
            {"P-1", "O'Brien", "Seán", {1961, 4, 30}, "m", QDateTime(Today.addDays(-40), QTime(9, 0))},
            {"P-2", "Öberg", "Märta", {1950, 8, 9}, "F", QDateTime(Today, QTime(10, 0))},
            {"P-3", "Lindberg", "Ola", {1971, 1, 2}, "M", QDateTime(Today.addDays(-1), QTime(23, 0))},
            {"P-4", "Berg", "Eva", {1980, 5, 1}, "F", QDateTime(Today.addDays(-20), QTime(8, 0))},
        };
        // Shared counter: P-1 gets 7.1 and 7.2, P-2 gets 7.3 and 7.4, and so on.
        int uid = 0;
        for (const auto& p : patients) {
            db->insertPatient(PatientRow{p.id, QString::fromUtf8(p.last), QString::fromUtf8(p.first), p.birth, p.sex});
            addImage(QStringLiteral("7.%1").arg(++uid), p.id, p.study);
            addImage(QStringLiteral("7.%1").arg(++uid), p.id, p.study);
        }
        browser.resize(420, 600);
        // Captions are loaded before the window is shown.
        browser.loadCaptions();
        browser.show();
    }

    QStringList search(int option, const QString& name, const QString& id, int period)
    {
        // Option 0 clicks patient mode; any other value clicks study mode.
        QTest::mouseClick(option == 0 ? browser.patientOption : browser.studyOption, Qt::LeftButton);
        for (QLineEdit* box : {browser.nameBox, browser.idBox}) {
            const QString text = box == browser.nameBox ? name : id;
            box->clear();
            // Typed where the test library can type it.
            if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }))
                QTest::keyClicks(box, text);
            else
                box->setText(text);
        }
        // The BrowserQuery period values are used directly as indexes into the period box.
        browser.periodBox->setCurrentIndex(period);
        QTest::mouseClick(browser.searchButton, Qt::LeftButton);
        // The search runs in the background; after waiting up to 10 s for it to stop, pending
        // events are processed so queued updates reach the model before names() reads it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.search().isRunning(); }, 10000));
        QCoreApplication::processEvents();
        return names();
    }
    QStringList names() const
    {
        QStringList result;
        for (const BrowserRow& r : const_cast<DatabaseBrowser&>(browser).model().rows())
            result << r.lastName;
        return result;
    }
};
}  // namespace

TEST(DatabaseBrowserWindow, FindsByWildcardsApostrophesUmlautsIdsAndPeriods)
{
    BrowserStation s;
    enum { Patients = 0, Studies = 1 };
    // Study dates against the pinned day: Today finds only Öberg; Yesterday finds Lindberg (23:00
    // the day before); seven days adds Öberg; thirty days adds Berg at 20 days; O'Brien at 40 days
    // appears only with AnyDate. In patient mode the period is ignored, "berg" with no wildcard
    // finds only Berg, and the quoted OR text finds nothing.
    const struct {
        int mode;
        const char* name;
        const char* id;
        int period;
        QStringList found;
    } searches[] = {
        {Studies, "", "", BrowserQuery::AnyDate, {"Berg", "Lindberg", "O'Brien", "Öberg"}},
        {Studies, "*berg", "", BrowserQuery::AnyDate, {"Berg", "Lindberg", "Öberg"}},
        {Studies, "ö", "", BrowserQuery::Today, {"Öberg"}},
        {Studies, "*", "", BrowserQuery::Yesterday, {"Lindberg"}},
        {Studies, "*", "", BrowserQuery::LastSevenDays, {"Lindberg", "Öberg"}},
        {Studies, "*", "", BrowserQuery::LastThirtyDays, {"Berg", "Lindberg", "Öberg"}},
        {Studies, "*", "p-4", BrowserQuery::AnyDate, {"Berg"}},
        {Patients, "o'b", "", BrowserQuery::Today, {"O'Brien"}},  // the period is not the patients'
        {Patients, "ÖBERG", "", BrowserQuery::AnyDate, {"Öberg"}},
        {Patients, "berg", "", BrowserQuery::AnyDate, {"Berg"}},
        {Patients, "*'*", "", BrowserQuery::AnyDate, {"O'Brien"}},
        {Patients, "x' OR '1'='1", "", BrowserQuery::AnyDate, {}},
    };
    for (const auto& c : searches)
        EXPECT_EQ(s.search(c.mode, QString::fromUtf8(c.name), QString::fromUtf8(c.id), c.period), c.found)
            << c.name << " " << c.period;
    // An empty name box searches "*" and shows it.
    s.search(Studies, {}, {}, BrowserQuery::AnyDate);
    EXPECT_EQ(s.browser.nameBox->text(), "*");
    EXPECT_EQ(s.browser.model().columnTitle(DatabaseBrowserModel::DateColumn), "Study date");
    EXPECT_EQ(s.browser.model().row(0).studyUid, "1.2.P4");
    s.search(Patients, "Berg", {}, BrowserQuery::AnyDate);
    // The date column's title follows the mode: study date for studies, date of birth for
    // patients.
    EXPECT_EQ(s.browser.model().columnTitle(DatabaseBrowserModel::DateColumn), "Date of birth");
    EXPECT_EQ(s.browser.model().index(0, 3).data().toString(), DateTexts::shortDate({1980, 5, 1}));
    // Nothing found: the list is empty and the column keeps its title.
    s.search(Studies, "Nobody", {}, BrowserQuery::AnyDate);
    EXPECT_EQ(s.browser.model().rowCount(), 0);
    EXPECT_EQ(s.browser.model().columnTitle(DatabaseBrowserModel::DateColumn), "Date of birth");
    // A failing search is logged; the list keeps what it had.
    s.db->ClosePatientDatabase();
    QFile::remove(s.db->databasePath());
    s.search(Patients, "*", {}, BrowserQuery::AnyDate);
    EXPECT_TRUE(s.errorLog().contains("MainForm Database cmdSearch_click"));
}

TEST(DatabaseBrowserWindow, ModeIsStoredThePeriodIsOnlyForStudiesAndTakesNoTyping)
{
    BrowserStation s;
    // A click on the option writes the mode at once to the settings store and to settings.
    QTest::mouseClick(s.browser.patientOption, Qt::LeftButton);
    EXPECT_EQ(s.context().store.text("Query", "SearchByPatient", ""), "1");
    EXPECT_EQ(s.context().settings.SearchByPatient, 1);
    EXPECT_FALSE(s.browser.periodBox->isVisible());
    EXPECT_FALSE(s.browser.periodLabel->isVisible());
    QTest::mouseClick(s.browser.studyOption, Qt::LeftButton);
    EXPECT_EQ(s.context().store.text("Query", "SearchByPatient", ""), "0");
    EXPECT_TRUE(s.browser.periodBox->isVisible());
    // Neither a typed letter nor the Down key moves the period box off its first entry.
    QTest::keyClicks(s.browser.periodBox, "L");
    QTest::keyClick(s.browser.periodBox, Qt::Key_Down);
    EXPECT_EQ(s.browser.periodBox->currentIndex(), 0);
    EXPECT_EQ(s.browser.periodBox->itemText(4), "Last 30 days");
}

TEST(DatabaseBrowserWindow, SortsNumbersBeforeTextAndThePopupTakesOverTheSortedRowsPatient)
{
    BrowserStation s;
    // Four patients share the last name Num, with IDs of different lengths, to test the sort.
    for (const char* id : {"10", "9", "100"})
        s.db->insertPatient(PatientRow{id, QStringLiteral("Num"), QString::fromLatin1(id), {1990, 1, 1}, "O"});
    s.db->insertPatient(PatientRow{"2", "Num", "two", {1999, 12, 31}, "f"});
    // "num" without a wildcard matches the last name Num regardless of case, so all four are
    // listed.
    s.search(0, "num", {}, BrowserQuery::AnyDate);
    QHeaderView* header = s.browser.resultList->horizontalHeader();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const auto ids = [&] {
        QStringList r;
        for (const BrowserRow& row : s.browser.model().rows())
            r << row.patientId;
        return r;
    };
    // The first click sorts IDs as numbers (2, 9, 10, 100), not as text, which would give 10, 100,
    // 2, 9.
    clickHeader(0);
    EXPECT_EQ(ids(), (QStringList{"2", "9", "10", "100"}));
    // A second click on the same header reverses the order.
    clickHeader(0);
    EXPECT_EQ(ids(), (QStringList{"100", "10", "9", "2"}));

    // The right button on the last row (patient "2", sorted there) opens PopDB.
    s.panel.setValue(PatientPanel::AccessionNumber, "ACC-1");
    s.panel.setValue(PatientPanel::StudyDescription, "Knee");
    s.study.StudyInstanceUID = "1.2.3";
    QSignalSpy takenOver(&s.browser, &DatabaseBrowser::patientTakenOver);
    // After the descending sort, row 3 holds patient "2".
    const QRect last = s.browser.resultList->visualRect(s.browser.model().index(3, 1));
    QTest::mouseClick(s.browser.resultList->viewport(), Qt::RightButton, {}, last.center());
    EXPECT_TRUE(s.browser.rowMenu->isVisible());
    // The menu is closed so the action can be triggered directly without the popup in the way.
    s.browser.rowMenu->close();
    {
        ModalAnswers answers;
        // Answering No must leave the panel and the study untouched.
        answers.button(QMessageBox::No);
        s.browser.takePatientAction->trigger();
        EXPECT_TRUE(answers.texts.first().startsWith(s.context().messages.text(64)));
        // The question ends with the patient's last name, first name and birth date, taken from
        // the sorted row.
        EXPECT_TRUE(answers.texts.first().endsWith("Num, two, " + DateTexts::shortDate({1999, 12, 31})));
    }
    EXPECT_EQ(s.panel.value(PatientPanel::PatientID), "");
    EXPECT_EQ(s.study.StudyInstanceUID, "1.2.3");
    {
        ModalAnswers answers;
        // Answering Yes copies the patient fields (sex "f" is shown as "F"), keeps the accession
        // number and study description, and clears the study UID.
        answers.button(QMessageBox::Yes);
        s.browser.takePatientAction->trigger();
    }
    EXPECT_EQ(s.panel.value(PatientPanel::PatientID), "2");
    EXPECT_EQ(s.panel.value(PatientPanel::BirthDate), DateTexts::shortDate({1999, 12, 31}));
    EXPECT_EQ(s.panel.value(PatientPanel::Sex), "F");
    EXPECT_EQ(s.panel.value(PatientPanel::AccessionNumber), "ACC-1");
    EXPECT_EQ(s.panel.value(PatientPanel::StudyDescription), "Knee");
    EXPECT_EQ(s.study.StudyInstanceUID, "");  // a new study for the patient
    ASSERT_EQ(takenOver.count(), 1);
    // The signal text ends with " - ID, last name, first name".
    EXPECT_TRUE(takenOver.first().first().toString().endsWith(" - 2, Num, two"));
}

TEST(ImageList, OpensShowsPreviewsMovesSavedCopiesBackAndDeletesForGood)
{
    BrowserStation s;
    s.db->ClosePatientDatabase();
    s.search(1, "Öberg", {}, BrowserQuery::AnyDate);
    QSignalSpy opened(&s.browser, &DatabaseBrowser::imageListOpened);
    const QPoint row = s.browser.resultList->visualRect(s.browser.model().index(0, 1)).center();
    // A single click selects the row, and the double click then opens its image list.
    QTest::mouseClick(s.browser.resultList->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(s.browser.resultList->viewport(), Qt::LeftButton, {}, row);
    ImagesForm* form = s.browser.imagesForm();
    ASSERT_NE(form, nullptr) << s.errorLog().toStdString();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Öberg, Märta - P-2");
    ASSERT_EQ(form->imageGrid->topLevelItemCount(), 2);
    EXPECT_EQ(form->imageGrid->headerItem()->text(ImagesForm::BodypartColumn), "Body part");
    // Row order is not fixed, so the UIDs are compared as a set; P-2's images are 7.3 and 7.4.
    const QString first = form->uidOf(0), second = form->uidOf(1);
    EXPECT_EQ(QSet<QString>({first, second}), QSet<QString>({"7.3", "7.4"}));

    // The thumbnail of the current row shows; a row without one hides the preview.
    QImage(40, 30, QImage::Format_RGB32).save(s.store + first + ".jpg", "JPG");
    form->imageGrid->setCurrentItem(form->imageGrid->topLevelItem(0));
    EXPECT_TRUE(form->preview->isVisible());
    // The second image has no thumbnail, so its row must hide the preview.
    QFile::remove(s.store + second + ".jpg");
    form->imageGrid->setCurrentItem(form->imageGrid->topLevelItem(1));
    EXPECT_FALSE(form->preview->isVisible());

    // Open: every selected row, several at once as a batch; a copy saved to
    // Export comes back into the store first.
    QDir().mkpath(s.appFolder() + "/Export");
    // The second image's file is moved to Export to stand for a saved copy that Open must bring
    // back.
    QFile::rename(s.store + second + ".dcm", s.appFolder() + "/Export/" + second + ".dcm");
    QSignalSpy added(form, &ImagesForm::openImage);
    QSignalSpy batch(form, &ImagesForm::batchOpenChanged);
    // Ctrl+A selects both rows for one batch.
    QTest::keyClick(form->imageGrid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->imageGrid->selectedItems().size(), 2);
    QTest::mouseClick(form->openButton, Qt::LeftButton);
    // Both images open from the store in row order, and the moved file is back in place.
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added[0].first().toString(), s.store + first + ".dcm");
    EXPECT_EQ(added[1].first().toString(), s.store + second + ".dcm");
    EXPECT_TRUE(QFile::exists(s.store + second + ".dcm"));
    // The batch flag is raised before the images open and lowered after.
    EXPECT_EQ(batch.count(), 2);
    EXPECT_TRUE(batch[0].first().toBool());
    EXPECT_FALSE(batch[1].first().toBool());

    QSignalSpy shown(form, &ImagesForm::showImage);
    const QPoint lower = form->imageGrid->visualItemRect(form->imageGrid->topLevelItem(1)).center();
    QTest::mouseClick(form->imageGrid->viewport(), Qt::LeftButton, {}, lower);
    QTest::mouseDClick(form->imageGrid->viewport(), Qt::LeftButton, {}, lower);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.first().first().toString(), s.store + second + ".dcm");
    // Showing the lower row sets the study's image number to 2.
    EXPECT_EQ(s.study.ImageNumber, 2);

    // Delete asks, takes the images out of the strip, then rows and files.
    QSignalSpy unstripped(form, &ImagesForm::removeFromStrip);
    form->imageGrid->clearSelection();
    // Only the first row is selected, so exactly one image is deleted.
    form->imageGrid->topLevelItem(0)->setSelected(true);
    {
        ModalAnswers answers;
        // No leaves both rows in place.
        answers.button(QMessageBox::No);
        QTest::keyClick(form->imageGrid, Qt::Key_Delete);
    }
    EXPECT_EQ(form->imageGrid->topLevelItemCount(), 2);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        QTest::keyClick(form->imageGrid, Qt::Key_Delete);
        EXPECT_EQ(answers.texts, QStringList{s.context().messages.text(44)});
    }
    EXPECT_EQ(form->imageGrid->topLevelItemCount(), 1);
    ASSERT_EQ(unstripped.count(), 1);
    // The image leaves the strip by its UID.
    EXPECT_EQ(unstripped.first().first().toString(), first);
    s.db->OpenPatientDatabase();
    EXPECT_EQ(s.db->countImages(first), 0);
    EXPECT_EQ(s.filesOf(first), "--r");  // the image list leaves raw data alone
    // The patient keeps its record although one of its images is gone.
    EXPECT_EQ(s.db->countPatients("P-2"), 1);

    // The placement is kept for the next image list.
    form->setGeometry(40, 50, 600, 400);
    form->close();
    EXPECT_FALSE(s.context().store.text("Position", "ImageListForm", "").isEmpty());
    s.browser.openSelectedImageList();
    EXPECT_EQ(s.browser.imagesForm()->size(), QSize(600, 400));
    s.browser.imagesForm()->close();
}
