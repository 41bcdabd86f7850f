/*
 * Drives the patient data dialog with real key and mouse events on a WindowStation. It then checks
 * what reached the database, the patient panel, the current study, the counter file PatID.txt and
 * the tag file DicomTags.dat. Every dialog is opened through DialogStation::open, which pins the
 * today hook to one fixed day so that all date texts are predictable. Modal message boxes are
 * answered by a ModalAnswers scoped to the click that raises them, and its texts list records what
 * was shown. The last test drives PatientDataCommands, which opens the dialog itself and hands it
 * out through dialogOpened.
 */
#include "WindowStation.h"

#include "core/DicomTagFile.h"
#include "database/widgets/FieldEditForm.h"
#include "database/widgets/PatientDataCommands.h"

#include <QSignalSpy>
#include <optional>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::ModalAnswers;
using test::WindowStation;

namespace {
// The one day the today hook returns, so default dates, double-click dates and the date label all
// compare against a known value.
const QDate Today(2024, 3, 22);

// Fixture that adds the dialog helpers to a WindowStation.
struct DialogStation : WindowStation {
    // Main tag list handed to each dialog; tests compare it afterwards to see whether Apply
    // replaced it. Its one row keys the tag as group and element joined by a bar.
    QList<DicomTagRow> mainTags{{"8|80", "Institution", "Praxis Süd"}};

    // Builds, loads and shows the dialog, then waits until it is the active window so that key
    // clicks and focus changes reach its inputs. The caller owns the returned dialog.
    std::unique_ptr<FieldEditForm> open(FieldEditForm::Mode mode)
    {
        auto dialog = std::make_unique<FieldEditForm>(ctx, mode, mainTags, 900);
        // Set before load, so anything load fills from the date already uses Today.
        dialog->today = [] { return Today; };
        dialog->load(QStringLiteral("Patient Data"));
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }
    // The dialog closes the connection when it is done.
    std::optional<PatientRow> stored(const QString& id)
    {
        // Reopens before every read; an empty optional means no row has this ID, which the tests
        // use as false.
        db->OpenPatientDatabase();
        return db->patientById(id);
    }
    static void type(QLineEdit* box, const QString& text)
    {
        // Clearing first makes the typed text replace the box content instead of appending to it.
        box->clear();
        // Real key clicks, so the dialog's per-keystroke handlers run as they would for a user.
        QTest::keyClicks(box, text);
    }
};
}  // namespace

TEST(PatientDialog, NewPatientTakesTheNextNumberStoresItAndAdvancesTheCounter)
{
    DialogStation s;
    // With unique IDs switched on and the seed file in place, a new patient takes its ID from the
    // counter and the ID box is locked.
    s.context().settings.UniquePatientID = 1;
    s.context().folders.ensurePatientIdSeed();
    s.study.StudyInstanceUID = "1.2.3";
    auto dialog = s.open(FieldEditForm::Mode::NewPatient);
    EXPECT_EQ(dialog->inputs[FieldEditForm::PatientId]->text(), "110");
    EXPECT_FALSE(dialog->inputs[FieldEditForm::PatientId]->isEnabled());
    EXPECT_EQ(dialog->fieldLabels[0]->text(), "Last name");  // the panel's labels
    // Label 8 shows today's date in brackets.
    EXPECT_EQ(dialog->fieldLabels[8]->text(), "[ " + DateTexts::shortDate(Today) + " ]");
    EXPECT_EQ(dialog->applyButton->text(), "Apply");
    s.type(dialog->inputs[FieldEditForm::LastName], "Lind");
    s.type(dialog->inputs[FieldEditForm::FirstName], "Ola");
    s.type(dialog->inputs[FieldEditForm::BirthDate], "24.12.1975");
    // Moving the focus away from the birth date box makes the dialog reformat it into the short
    // date form, which is checked next.
    dialog->inputs[FieldEditForm::AccessionNumber]->setFocus();
    EXPECT_EQ(dialog->inputs[FieldEditForm::BirthDate]->text(), DateTexts::shortDate({1975, 12, 24}));
    // Index 1 of the sex box is stored as "F", as the row and the panel below show.
    dialog->sexBox->setCurrentIndex(1);
    QSignalSpy applied(dialog.get(), &FieldEditForm::patientApplied);
    QTest::mouseClick(dialog->applyButton, Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(s.stored("110"), PatientRow({"110", "Lind", "Ola", {1975, 12, 24}, "F"}));
    EXPECT_EQ(s.panel.value(PatientPanel::PatientID), "110");
    EXPECT_EQ(s.panel.value(PatientPanel::Sex), "F");
    // Applying a new patient ends the current study, so its UID is cleared.
    EXPECT_EQ(s.study.StudyInstanceUID, "");
    // The counter is written back one higher, in the space-padded, CRLF-ended form the file holds.
    EXPECT_EQ(s.readFile("PatID.txt"), " 111 \r\n");
    ASSERT_EQ(applied.count(), 1);
    // Only the end of the signal text is checked: ID, then last name and first name.
    EXPECT_TRUE(applied.first().first().toString().endsWith(" - 110, Lind / Ola"));
    // Apply also saves the main tag list, one semicolon-separated line per row ending in CRLF.
    EXPECT_EQ(s.readFile("DicomTags.dat"), QString("8|80;Institution;Praxis Süd\r\n").toUtf8());
    // Three commas mean the window position is stored as four comma-separated numbers.
    EXPECT_EQ(s.context().store.text("Position", "FieldEditForm", "").count(','), 3);

    // A second dialog reads the advanced counter: 110 was used, so it offers 111.
    auto next = s.open(FieldEditForm::Mode::NewPatient);
    EXPECT_EQ(next->inputs[FieldEditForm::PatientId]->text(), "111");
}

TEST(PatientDialog, MissingFieldsAreListedTurnRedAndStoreNothing)
{
    // The unique ID setting is off here, so the ID box starts empty and Patient ID is reported as
    // missing.
    DialogStation s;
    s.study.StudyInstanceUID = "1.2.3";
    auto dialog = s.open(FieldEditForm::Mode::NewPatient);
    s.type(dialog->inputs[FieldEditForm::LastName], "Lind");
    // Spaces alone count as missing, so First name is listed even though its box holds text.
    s.type(dialog->inputs[FieldEditForm::FirstName], "   ");
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
        ASSERT_EQ(answers.texts.size(), 1);
        // Message 42, then each missing field's label on its own line in form order; Last name is
        // absent because it was filled.
        EXPECT_EQ(answers.texts.first(), s.context().messages.text(42) + "\r\nPatient ID\r\nFirst name\r\nDate of birth\r\n");
    }
    // The dialog stays open so the user can correct the entries.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->inputs[FieldEditForm::FirstName]->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_NE(dialog->inputs[FieldEditForm::LastName]->palette().color(QPalette::Base), QColor(255, 0, 0));
    // One keystroke clears the red marking from that box.
    QTest::keyClicks(dialog->inputs[FieldEditForm::FirstName], "x");
    EXPECT_NE(dialog->inputs[FieldEditForm::FirstName]->palette().color(QPalette::Base), QColor(255, 0, 0));
    // The wildcard search finds no row, so nothing was written.
    EXPECT_TRUE(s.db->searchPatients("%").isEmpty());
    EXPECT_EQ(s.study.StudyInstanceUID, "");  // the new patient's study was ended first
}

TEST(PatientDialog, EditingAsksBeforeOverwritingAndTheStripFollowsTheEnteredId)
{
    DialogStation s;
    // The edit dialog loads from the panel, so the panel's rows 1 to 8 are given the stored values
    // in the order of the list below.
    s.db->insertPatient({"P-1", "Berg", "Eva", {1970, 1, 2}, "F"});
    s.addImage("8.1", "P-1", QDateTime(Today, QTime(9, 0)));
    s.stripPaths = {s.store + "8.1.dcm"};
    const QStringList stored{"Berg", "P-1", "Eva", DateTexts::shortDate({1970, 1, 2}), "F", "ACC", "Hand", "Check"};
    for (int row = 1; row <= 8; ++row)
        s.panel.setValue(row, stored[row - 1]);

    // Unchanged: no question, nothing written, the strip's images re-assigned.
    auto same = s.open(FieldEditForm::Mode::EditPatient);
    // The inputs are filled from the panel, including the study description and the sex box.
    EXPECT_EQ(same->inputs[FieldEditForm::StudyDescription]->text(), "Check");
    EXPECT_EQ(same->sexBox->currentText(), "F");
    QTest::mouseClick(same->applyButton, Qt::LeftButton);
    EXPECT_EQ(same->result(), QDialog::Accepted);

    // Declined: the database keeps its data, the panel shows the entries.
    auto declined = s.open(FieldEditForm::Mode::EditPatient);
    s.type(declined->inputs[FieldEditForm::FirstName], "Ebba");
    {
        ModalAnswers answers;
        answers.button(QMessageBox::No);
        QTest::mouseClick(declined->applyButton, Qt::LeftButton);
        ASSERT_EQ(answers.texts.size(), 1);
        // The question shows message 43, then the stored ID, a blank line, and the stored last
        // name, first name and birth date, so the user sees what would be overwritten.
        EXPECT_EQ(answers.texts.first(), s.context().messages.text(43) + "\r\nP-1\r\n\r\nBerg\r\nEva\r\n"
                                             + DateTexts::shortDate({1970, 1, 2}));
    }
    EXPECT_EQ(s.stored("P-1")->FirstName, "Eva");
    // After No the panel still shows the entered values.
    EXPECT_EQ(s.panel.value(PatientPanel::FirstName), "Ebba");

    // Nothing is typed here. The panel already holds Ebba from the declined attempt, so the dialog
    // again differs from the database and asks; the answer Yes writes it.
    auto accepted = s.open(FieldEditForm::Mode::EditPatient);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        QTest::mouseClick(accepted->applyButton, Qt::LeftButton);
    }
    EXPECT_EQ(s.stored("P-1")->FirstName, "Ebba");

    // Another ID that is not stored: a new patient, the old one stays, the
    // strip's images go with the new ID.
    auto renamed = s.open(FieldEditForm::Mode::EditPatient);
    // No question is expected, because P-9 has no stored row.
    s.type(renamed->inputs[FieldEditForm::PatientId], "P-9");
    QTest::mouseClick(renamed->applyButton, Qt::LeftButton);
    EXPECT_TRUE(s.stored("P-9"));
    EXPECT_TRUE(s.stored("P-1"));
    // The strip's image now carries P-9 as its patient key.
    EXPECT_EQ(s.db->imagesOfStudy("1.2.P1").first().FKeyPatID1, "P-9");
}

TEST(PatientDialog, CprIdsGetTheirDashAndBirthDateAndDatesThatAreNoneAreEmptied)
{
    DialogStation s;
    // With CPR on, ten typed digits get a dash after the sixth. The first six digits fill the
    // birth date as day, month and two-digit year, so 241275 gives 24 December 1975.
    s.context().settings.CPR = true;
    auto dialog = s.open(FieldEditForm::Mode::NewPatient);
    QTest::keyClicks(dialog->inputs[FieldEditForm::PatientId], "2412751234");
    EXPECT_EQ(dialog->inputs[FieldEditForm::PatientId]->text(), "241275-1234");
    EXPECT_EQ(dialog->inputs[FieldEditForm::BirthDate]->text(), DateTexts::shortDate({1975, 12, 24}));

    // 31.02.1975 is not a real date, so leaving the box empties it rather than keeping the text.
    s.type(dialog->inputs[FieldEditForm::BirthDate], "31.02.1975");
    dialog->inputs[FieldEditForm::LastName]->setFocus();
    EXPECT_EQ(dialog->inputs[FieldEditForm::BirthDate]->text(), "");
    // A double-click on a label gives today; one on Label2 fills test data.
    QTest::mouseDClick(dialog->fieldLabels[2], Qt::LeftButton);
    EXPECT_EQ(dialog->inputs[FieldEditForm::BirthDate]->text(), DateTexts::shortDate(Today));
    // Double-clicking testDataLabel fills fixed values into every input, among them the ID and the
    // body part checked here.
    QTest::mouseDClick(dialog->testDataLabel, Qt::LeftButton);
    EXPECT_EQ(dialog->inputs[FieldEditForm::PatientId]->text(), "123-456-789");
    EXPECT_EQ(dialog->inputs[FieldEditForm::BodyPart]->text(), "Any");
}

TEST(PatientDialog, AnExhaustedCounterIsReportedBeforeAnythingIsStored)
{
    DialogStation s;
    // The counter file already holds 32767, the largest signed 16-bit value. The dialog still
    // offers it, but Apply reports error 6, Overflow.
    s.context().settings.UniquePatientID = 1;
    s.writeFile("PatID.txt", " 32767 \r\n");
    auto dialog = s.open(FieldEditForm::Mode::NewPatient);
    EXPECT_EQ(dialog->inputs[FieldEditForm::PatientId]->text(), "32767");
    // Test data fills every required field but also replaces the ID, so the counter value is put
    // back to reach the overflow path.
    QTest::mouseDClick(dialog->testDataLabel, Qt::LeftButton);
    dialog->inputs[FieldEditForm::PatientId]->setText("32767");
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
        // Exactly one box is shown, holding the error number and its description.
        EXPECT_EQ(answers.texts, QStringList{"#6: Overflow"});
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(s.stored("32767"));
    // The counter file is untouched, and the error log names the form and the method.
    EXPECT_EQ(s.readFile("PatID.txt"), " 32767 \r\n");
    EXPECT_TRUE(s.errorLog().contains("FieldEditForm cmdApply"));
}

TEST(PatientDialog, QueryNeedsThreeCharactersAndTheTagFrameEditsAndSavesTheTags)
{
    DialogStation s;
    auto dialog = s.open(FieldEditForm::Mode::NewPatient);
    QSignalSpy query(dialog.get(), &FieldEditForm::patientQueryRequested);
    // Two letters are too few: Query shows one message and emits nothing.
    s.type(dialog->inputs[FieldEditForm::LastName], "Ek");
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        QTest::mouseClick(dialog->queryButton, Qt::LeftButton);
        EXPECT_EQ(answers.texts.size(), 1);
    }
    EXPECT_EQ(query.count(), 0);
    s.type(dialog->inputs[FieldEditForm::LastName], "Eks");
    QTest::mouseClick(dialog->queryButton, Qt::LeftButton);
    EXPECT_EQ(query.count(), 1);
    // A query hit carries the birth date as YYYYMMDD text and the sex in lower case; the dialog
    // converts both.
    dialog->takeQueryHit(PatientEntry{"Ekström", "Q-1", "Ida", "19800501", "f", {}, {}, {}});
    EXPECT_EQ(dialog->inputs[FieldEditForm::PatientId]->text(), "Q-1");
    EXPECT_EQ(dialog->inputs[FieldEditForm::BirthDate]->text(), DateTexts::shortDate({1980, 5, 1}));
    EXPECT_EQ(dialog->sexBox->currentText(), "F");

    // The tag frame: wide dialog, a new row, a changed value, a deleted row.
    const int narrow = dialog->width();
    QTest::mouseClick(dialog->tagsButton, Qt::LeftButton);
    EXPECT_TRUE(dialog->isWide());
    EXPECT_GT(dialog->width(), narrow);
    EXPECT_EQ(dialog->tagsButton->text(), "<< Less");
    OptionalTagsEditor* tags = dialog->tagsEditor;
    // The first click on the button labelled New clears the boxes for a new row and relabels the
    // button Add. The second click appends the row and sets the label back to New.
    QTest::mouseClick(tags->addButton, Qt::LeftButton);
    EXPECT_EQ(tags->addButton->text(), "Add");
    tags->groupNumberBox->setText("18");
    tags->elementNumberBox->setText("1000");
    tags->descriptionBox->setText("Serial");
    tags->valueBox->setText("SN-1");
    QTest::mouseClick(tags->addButton, Qt::LeftButton);
    EXPECT_EQ(tags->addButton->text(), "New");
    // Loading row 0 into the boxes splits its key "8|80" into group 8 and element 80.
    tags->tagList->setCurrentItem(tags->tagList->topLevelItem(0));
    tags->takeSelectedRow();
    EXPECT_EQ(tags->groupNumberBox->text(), "8");
    tags->valueBox->setText("Praxis Nord");
    // Save writes the edited value back into the selected row, and the new row stays after it.
    QTest::mouseClick(tags->saveButton, Qt::LeftButton);
    EXPECT_EQ(tags->rows(), (QList<DicomTagRow>{{"8|80", "Institution", "Praxis Nord"}, {"18|1000", "Serial", "SN-1"}}));
    // The second row is selected, loaded and removed with Delete, which leaves one row.
    tags->tagList->setCurrentItem(tags->tagList->topLevelItem(1));
    tags->takeSelectedRow();
    QTest::mouseClick(tags->deleteButton, Qt::LeftButton);

    QSignalSpy saved(dialog.get(), &FieldEditForm::tagsSaved);
    // Apply emits tagsSaved once and replaces mainTags with the editor's rows. It also writes them
    // to the app folder, and DicomTagFile::load reads them back equal.
    QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(s.mainTags, (QList<DicomTagRow>{{"8|80", "Institution", "Praxis Nord"}}));
    EXPECT_EQ(DicomTagFile::load(s.appFolder()), s.mainTags);
}

TEST(PatientDialog, TagsThatCannotBeSavedAreReportedAndTheMainListStays)
{
    DialogStation s;
    QDir().mkpath(s.appFolder() + "/DicomTags.dat");  // a folder in the file's place
    auto dialog = s.open(FieldEditForm::Mode::NewPatient);
    QTest::mouseDClick(dialog->testDataLabel, Qt::LeftButton);
    // Even an empty editor list goes through the save, which then fails on the folder.
    dialog->tagsEditor->setRows({});
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
        ASSERT_EQ(answers.texts.size(), 1);
        // The message starts with error number 75 and a dash; the full text is printed if this
        // check fails.
        EXPECT_TRUE(answers.texts.first().startsWith("75 - ")) << answers.texts.first().toStdString();
    }
    // mainTags keeps its one row when the file can't be written.
    EXPECT_EQ(s.mainTags.size(), 1);
    EXPECT_TRUE(s.errorLog().contains("SaveTags"));
    EXPECT_TRUE(s.stored("123-456-789"));  // the patient was stored before
}

TEST(PatientCommands, EditingEndsWithTheLabelsRefreshed)
{
    DialogStation s;
    // Three tabs, the third titled like the dialog's load text, are handed to the commands.
    QTabWidget tabs;
    for (const char* t : {"Main Menu", "Query", "Patient Data"})
        tabs.addTab(new QWidget, t);
    PatientDataCommands commands(s.ctx, s.mainTags, &tabs, nullptr);
    QSignalSpy refreshed(&commands, &PatientDataCommands::refreshLabels);
    QStringList titles;
    // Each opened dialog records its title and is rejected from a zero-time timer. That timer runs
    // once the dialog's own event loop is going, so every command call returns.
    QObject::connect(&commands, &PatientDataCommands::dialogOpened, [&](FieldEditForm* dialog) {
        titles << dialog->windowTitle();
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    });
    // New patient and emergency patient don't emit refreshLabels; editing does, even though the
    // dialog was rejected.
    commands.newPatient();
    EXPECT_EQ(refreshed.count(), 0);
    commands.editPatient();
    EXPECT_EQ(refreshed.count(), 1);
    commands.editEmergencyPatient();
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(titles, (QStringList{"Patient Data", "Patient Data", "Patient Data"}));
}
