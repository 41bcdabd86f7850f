/*
 * Tests PatientRecords, which moves patient data between the panel, the study, the window caption
 * and the patient database. It also tests the panel model and reading patient fields from an
 * image. Each test drives a PatientStation by setting values in the panel or an image and running
 * a records method. Results are read back from the panel, s.study, the caption, the recorded
 * window calls, the logs and s.db.
 */
#include "PatientStation.h"

#include "core/DateTexts.h"
#include "core/LanguageTexts.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "database/ImagePatientFields.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace station;

using test::Now;
using test::PatientStation;

TEST(AddCurrentPatient, WithoutPatientIdLogsAndStoresNothing)
{
    PatientStation s;
    // Panel values run last name, ID, first name, so the ID here is empty.
    s.setPanel({"Berg", "", "Eva"});
    s.records.addPatientToDatabase();
    // An ID is required: the error is logged under AddPatient2Database and no row is stored.
    EXPECT_TRUE(s.log("Error.log").contains("Failed to add patient to database (no patid found!)"));
    EXPECT_TRUE(s.log("Error.log").contains("AddPatient2Database"));
    EXPECT_TRUE(s.db->searchPatients(QStringLiteral("%")).isEmpty());
}

TEST(AddCurrentPatient, StoresANewIdOnceWithDefaultsForEmptyFields)
{
    PatientStation s;
    // Debug logging is on, so Debug.log can show that the second call skipped the insert.
    s.context().settings.Debug = 1;
    s.setPanel({"", "4711", "", "", ""});
    s.records.addPatientToDatabase();
    s.records.addPatientToDatabase();
    // An empty last or first name is stored as Unknown, an empty birth date as today, an empty sex
    // as O; the second call stores nothing more.
    EXPECT_EQ(s.db->searchPatients(QStringLiteral("%")),
              QList<PatientRow>{PatientRow({"4711", "Unknown", "Unknown", Now.date(), "O"})});
    const QByteArray debug = s.log("Debug.log");
    EXPECT_EQ(debug.count("Adding patient to database"), 1);
    EXPECT_EQ(debug.count("Patient already exists, skipping db entry."), 1);
    EXPECT_TRUE(s.log("Error.log").isEmpty());
    // Adding leaves the connection open, unlike image registration.
    EXPECT_TRUE(s.db->isOpen());
}

TEST(AddCurrentPatient, KeepsEnteredValuesAndStoresAnUnreadableBirthDateAsNone)
{
    PatientStation s;
    s.setPanel({"O'Brien", "OB-1", "Seán", DateTexts::shortDate({1961, 4, 30}), "M"});
    s.records.addPatientToDatabase();
    EXPECT_EQ(s.db->patientById(QStringLiteral("OB-1")), PatientRow({"OB-1", "O'Brien", "Seán", {1961, 4, 30}, "M"}));

    // 30 Feb can't be read as a date: the row stores no birth date and an error is logged, but the
    // other values are kept.
    s.setPanel({"Lind", "L-2", "Åsa", "30 Feb", "F"});
    s.records.addPatientToDatabase();
    EXPECT_EQ(s.db->patientById(QStringLiteral("L-2")), PatientRow({"L-2", "Lind", "Åsa", {}, "F"}));
    EXPECT_TRUE(s.log("Error.log").contains("Mainform AddPatient2Database"));
}

TEST(AddImportedPatient, TakesTheIdOfAStoredMatchOrAFreshGeneratedOne)
{
    PatientStation s;
    s.db->insertPatient({"S-1", "Sjöström", "Märta", {1950, 8, 9}, "F"});

    // An imported patient without an ID takes the ID of a stored patient matching both names,
    // without regard to case, and the birth date.
    PatientRecord known = test::importedPatient("", "SJÖSTRÖM", "märta", DateTexts::shortDate({1950, 8, 9}), "F");
    EXPECT_TRUE(s.records.addPatientToDatabase(known));
    EXPECT_EQ(known.PatientID, "S-1");

    // The birth date is one day off from S-1, so there is no match and a fresh ID is generated.
    PatientRecord first = test::importedPatient("", "Sjöström", "Märta", DateTexts::shortDate({1950, 8, 10}), "F");
    PatientRecord second = test::importedPatient("", "Unnamed", "", "", " ");
    EXPECT_TRUE(s.records.addPatientToDatabase(first));
    EXPECT_TRUE(s.records.addPatientToDatabase(second));
    // Fresh IDs are the station clock in GeneratePatientID's form; the second patient gets the
    // next second rather than a duplicate ID.
    EXPECT_EQ(first.PatientID, "20240307143012");
    // Imported in the same second: another patient, so another ID.
    EXPECT_EQ(second.PatientID, "20240307143013");
    // Sex " " is stored as O, and the empty first name and birth date as Unknown and today.
    EXPECT_EQ(s.db->patientById(second.PatientID), PatientRow({second.PatientID, "Unnamed", "Unknown", Now.date(), "O"}));

    PatientRecord withId = test::importedPatient("D'A-1", "D'Angelo", "Luca", "", "M");
    EXPECT_TRUE(s.records.addPatientToDatabase(withId));
    // Adding the same imported ID twice stores one row: S-1, the two fresh IDs and D'A-1 make
    // four.
    EXPECT_TRUE(s.records.addPatientToDatabase(withId));
    EXPECT_EQ(s.db->searchPatients(QStringLiteral("%")).size(), 4);
    EXPECT_EQ(PatientRecords::GeneratePatientID(QDateTime(QDate(2024, 3, 7), QTime(4, 5, 6))), "20240307040506");
}

TEST(PanelRead, CopiesEightRowsAndTheCommentWithOneSexCharacter)
{
    PatientStation s;
    // The unreadable birth date x is copied as text, Female is cut to F, and the record's last
    // value is the station's comment, not a panel row.
    s.setPanel({"Berg", "1", "Eva", "x", "Female", "A", "Hand", "Desc"});
    s.records.ReadPatientPanel();
    EXPECT_EQ(s.study.Patient, PatientRecord({"1", "Berg", "Eva", "x", "F", "Hand", "Desc", "A", "old comment"}));
    s.panel.setValue(PatientPanel::Sex, "");
    s.records.ReadPatientPanel();
    // An empty sex row becomes a single space.
    EXPECT_EQ(s.study.Patient.Sex, " ");
    s.records.ClearPatientInformation();
    // Clearing empties all eight panel rows.
    EXPECT_EQ(s.panelValues(), QStringList(8, ""));
}

TEST(LoadPatient, OfAnUnstoredPatientChangesNothing)
{
    PatientStation s;
    s.study.StudyInstanceUID = QStringLiteral("keep");
    ImageHeader image;
    image.PatientID = QStringLiteral("nobody");
    image.StudyInstanceUID = QStringLiteral("other");
    // For an ID with no stored patient, the panel, the study UID and the caption stay untouched.
    s.records.LoadPatientData(image);
    EXPECT_EQ(s.panelValues(), QStringList(8, ""));
    EXPECT_EQ(s.study.StudyInstanceUID, "keep");
    EXPECT_TRUE(s.caption.isEmpty());
}

TEST(LoadPatient, FillsOnlyEmptyRowsFromTheStoredPatientAndTheImage)
{
    PatientStation s;
    s.db->insertPatient({"P-9", "Öberg", "Nils", {1944, 1, 31}, "M"});
    // First name and body part are already typed, so neither the stored Nils nor the image's Hand
    // overwrites them.
    s.setPanel({"", "", "Typed", "", "", "", "Knee"});
    ImageHeader image;
    image.PatientID = QStringLiteral("P-9");
    image.AccessionNumber = QStringLiteral("ACC");
    image.BodyPartExamined = QStringLiteral("Hand");
    image.StudyDescription = QStringLiteral("Check");
    image.StudyInstanceUID = QStringLiteral("1.2");
    image.SeriesInstanceUID = QStringLiteral("1.2.3");
    image.StudyDate = QStringLiteral("20240301");
    image.StudyTime = QStringLiteral("101500");
    image.ImageComments = QStringLiteral("from image");
    image.HasDetectorRange = true;
    image.RelativeXRayExposure = QStringLiteral("250");
    // Study and series UIDs, date, time and comment come from the image. The recorded calls show
    // the exposure as EXI: 250 in status 3 and the xray button.
    s.records.LoadPatientData(image);
    EXPECT_EQ(s.panelValues(),
              (QStringList{"Öberg", "P-9", "Typed", DateTexts::shortDate({1944, 1, 31}), "M", "ACC", "Knee", "Check"}));
    EXPECT_TRUE(s.caption.endsWith(" - P-9, Öberg / Typed"));
    EXPECT_EQ(s.study.StudyInstanceUID, "1.2");
    EXPECT_EQ(s.study.SeriesInstanceUID, "1.2.3");
    EXPECT_EQ(s.study.StudyDate, "20240301");
    EXPECT_EQ(s.study.StudyTime, "101500");
    EXPECT_EQ(s.comment, "from image");
    EXPECT_TRUE(s.calls.contains("status3=EXI: 250"));
    EXPECT_TRUE(s.calls.contains("button=xray"));
    // Loading reads the stored patient but adds no row.
    EXPECT_EQ(s.db->searchPatients(QStringLiteral("%")).size(), 1);
}

TEST(EmergencyPatient, IsAStoredPlaceholderNamedAfterTheButton)
{
    PatientStation s;
    s.setPanel({"Berg", "1", "Eva", "", "F", "ACC", "Hand", "Desc"});
    s.study.StudyInstanceUID = QStringLiteral("1.2");
    // The placeholder replaces every panel row, empties the study UID and the comment, stores the
    // placeholder patient and sets the caption.
    s.records.applyEmergencyPatient();
    const QString today = DateTexts::shortDate(Now.date());
    EXPECT_EQ(s.panelValues(),
              (QStringList{"EMERGENCY", "000-000-000", "EMERGENCY", today, "O", "", "", "EMERGENCY"}));
    EXPECT_TRUE(s.study.StudyInstanceUID.isEmpty());
    EXPECT_TRUE(s.comment.isEmpty());
    // The caption starts with application title and version and ends with ID and names.
    EXPECT_EQ(s.caption, PatientRecords::windowCaption(s.context().identity, "000-000-000", "EMERGENCY", "EMERGENCY", true));
    EXPECT_TRUE(s.caption.endsWith(" - 000-000-000, EMERGENCY, EMERGENCY"));
    EXPECT_TRUE(s.caption.startsWith(s.context().identity.ApplicationTitle + " " + s.context().identity.VersionText));
    EXPECT_EQ(s.db->patientById("000-000-000"), PatientRow({"000-000-000", "EMERGENCY", "EMERGENCY", Now.date(), "O"}));
    EXPECT_TRUE(s.calls.contains("button=xray"));

    // A given button text, upper-cased, names the placeholder; the patient count stays 1, so the
    // fixed ID is not stored twice.
    s.records.applyEmergencyPatient(QStringLiteral("Nödfall"));
    EXPECT_EQ(s.panel.value(PatientPanel::LastName), "NÖDFALL");
    EXPECT_EQ(s.db->searchPatients(QStringLiteral("%")).size(), 1);
}

TEST(ClearStudy, EndsTheStudyKeepsThePatientAndTellsTheWindowOnce)
{
    PatientStation s;
    s.setPanel({"Berg", "1", "Eva"});
    s.study.StudyInstanceUID = QStringLiteral("1.2");
    s.study.SeriesInstanceUID = QStringLiteral("1.2.3");
    int ended = 0;
    // The slot checks that the study is already cleared by the time studyEnded is emitted.
    QObject::connect(&s.records, &PatientRecords::studyEnded, [&] {
        EXPECT_TRUE(s.study.StudyInstanceUID.isEmpty());  // the window sees the study ended
        ++ended;
    });
    s.records.ClearStudy();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(s.study.StudyInstanceUID.isEmpty());
    EXPECT_TRUE(s.study.SeriesInstanceUID.isEmpty());
    // The patient stays in the panel after the study ends.
    EXPECT_EQ(s.panel.value(PatientPanel::LastName), "Berg");
}

TEST(PatientPanelModel, ShowsValuesAndTheLabelsOfTheChosenCaptions)
{
    test::TestStation station;
    QDir().mkpath(station.path("station/GUI"));
    // LanguageTexts reads guilang.dat from the station's GUI folder, copied from the build.
    ASSERT_TRUE(QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", station.path("station/GUI/guilang.dat")));
    LanguageTexts texts(station.appFolder(), 1);
    PatientPanel panel;
    EXPECT_EQ(panel.rowCount(), 8);
    EXPECT_EQ(panel.columnCount(), 2);
    for (int captions : {0, 1}) {
        // Each captions set gives each row a label key; only row 1 differs between sets, with a
        // PAT suffix under captions 1.
        panel.loadLabels(texts, captions);
        texts.open();
        for (int row = 1; row <= 8; ++row)
            EXPECT_EQ(panel.label(row), texts.TitleText(PatientPanel::labelKey(row, captions))) << row;
        texts.close();
    }
    EXPECT_EQ(PatientPanel::labelKey(1, 1), "ListView1.Item(1)PAT");
    EXPECT_EQ(PatientPanel::labelKey(2, 1), "ListView1.Item(2)");
    EXPECT_EQ(PatientPanel::labelKey(3, 0), "ListView1.Item(3)");
    EXPECT_NE(panel.label(1), texts.TitleText(PatientPanel::labelKey(1, 0)));
    EXPECT_FALSE(panel.label(1).isEmpty());
    EXPECT_FALSE(texts.isOpen());

    panel.setValue(PatientPanel::PatientID, "42");
    // Model row 1 shows panel row 2, the ID: model rows count from 0, panel rows from 1.
    EXPECT_EQ(panel.data(panel.index(1, PatientPanel::ValueColumn)).toString(), "42");
    EXPECT_EQ(panel.data(panel.index(1, PatientPanel::LabelColumn)).toString(), panel.label(2));
}

TEST(ImagePatient, IsReadFromTheImagesAttributesAndLoadsThePanel)
{
    ToolkitImage image;
    image.setPatientName(QStringLiteral("Öberg"), QStringLiteral("Nils"));
    image.setAttribute(0x0010, 0x0020, QStringLiteral("P-9"));
    image.setAttribute(0x0010, 0x0030, QStringLiteral("19440131"));
    image.setAttribute(0x0010, 0x0040, QStringLiteral("M"));
    image.setAttribute(0x0008, 0x0050, QStringLiteral("ACC"));
    image.setAttribute(0x0018, 0x0015, QStringLiteral("HAND"));
    image.setAttribute(0x0008, 0x1030, QStringLiteral("Check"));
    image.setStudyUid(QStringLiteral("1.2"));
    image.setSeriesUid(QStringLiteral("1.2.3"));
    image.setAttribute(0x0008, 0x0020, QStringLiteral("20240301"));
    image.setAttribute(0x0008, 0x0030, QStringLiteral("101500"));
    image.setAttribute(0x0019, 0x0025, QStringLiteral("4095"));
    image.setAttribute(0x0018, 0x1405, 250);

    // patientRecord keeps the image's birth date as raw text, 19440131, together with the body
    // part HAND and the accession.
    PatientRecord expected = test::importedPatient("P-9", "Öberg", "Nils", "19440131", "M", "HAND", "ACC");
    EXPECT_EQ(ImagePatientFields::patientRecord(image), expected);

    PatientStation s;
    s.db->insertPatient({"P-9", "Öberg", "Nils", {1944, 1, 31}, "M"});
    // LoadPatientData also accepts the toolkit image; the panel shows the stored birth date in
    // short format and the image's body part.
    s.records.LoadPatientData(image);
    EXPECT_EQ(s.panelValues(),
              (QStringList{"Öberg", "P-9", "Nils", DateTexts::shortDate({1944, 1, 31}), "M", "ACC", "HAND", "Check"}));
    EXPECT_EQ(s.study.SeriesInstanceUID, "1.2.3");
    EXPECT_EQ(s.study.StudyTime, "101500");
    EXPECT_TRUE(s.calls.contains("status3=EXI: 250"));

    // With an empty first name, an empty sex and no body part attribute, the record gets empty
    // first name and body part and a single space for sex.
    image.setPatientName(QStringLiteral("Solo"), QString());
    image.setAttribute(0x0010, 0x0040, QString());
    image.removeAttribute(0x0018, 0x0015);
    const PatientRecord bare = ImagePatientFields::patientRecord(image);
    EXPECT_EQ(bare.LastName, "Solo");
    EXPECT_EQ(bare.FirstName, "");
    EXPECT_EQ(bare.Sex, " ");
    EXPECT_EQ(bare.BodyPart, "");
}
