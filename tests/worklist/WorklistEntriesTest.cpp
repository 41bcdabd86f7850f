/*
 * Checks the worklist data path from its inputs to the table. WorklistIdentifier::build turns
 * station settings and a date into the query dataset. WorklistEntry::fromMatch and fromAppointment
 * turn a node's match or a local appointment row into one row of display texts.
 * LocalAppointments::load reads rows from a database view and logs where it stops. WorklistModel
 * sorts the rows. Datasets and appointments are built by hand, so no network is needed, and the
 * appointment test writes its database into a TestStation folder and reads that station's error
 * log.
 */
#include "core/DateTexts.h"
#include "dicom_toolkit/DicomTags.h"
#include "support/QueryPeers.h"
#include "support/TestStation.h"
#include "worklist/LocalAppointments.h"
#include "worklist/WorklistIdentifier.h"
#include "worklist/WorklistModel.h"

#include <gtest/gtest.h>

using namespace station;

TEST(WorklistIdentifier, AsksForTodaysStepsOfThisStationWithEveryReturnKey)
{
    // Only the calling AE title, station name and modality are set; the date to ask for is passed
    // to build separately.
    WorklistSettings settings;
    settings.localAet = "XRAY1";
    settings.station = "Room 2";
    settings.modality = "CR";
    const ToolkitDataset id = WorklistIdentifier::build(settings, QDate(2024, 3, 7));

    const ToolkitDataset step = id.firstItem(tag::ScheduledProcedureStepSequence);
    EXPECT_EQ(id.items(tag::ScheduledProcedureStepSequence).size(), 1);
    // A single day is sent as a range with equal ends, so 7 March 2024 becomes
    // "20240307-20240307", and the time range covers the whole day.
    EXPECT_EQ(step.text(tag::ScheduledProcedureStepStartDate), "20240307-20240307");
    EXPECT_EQ(step.text(tag::ScheduledProcedureStepStartTime), "000000-235959");
    EXPECT_EQ(step.text(tag::ScheduledStationAETitle), "XRAY1");
    EXPECT_EQ(step.text(tag::ScheduledStationName), "Room 2");
    EXPECT_EQ(step.text(tag::Modality), "CR");
    // Pregnancy status is the one attribute checked here that carries a value rather than staying
    // an empty return key.
    EXPECT_EQ(id.text(tag::PregnancyStatus), "0");

    // Return keys: present, without value.
    for (ToolkitTag t : {tag::SpecificCharacterSet, tag::AccessionNumber, tag::ReferringPhysicianName, tag::PatientName,
                         tag::PatientID, tag::PatientBirthDate, tag::PatientSex, tag::PatientSize, tag::PatientWeight,
                         tag::PatientAddress, tag::MedicalAlerts, tag::Allergies, tag::BodyPartExamined,
                         tag::StudyInstanceUID, tag::RequestingPhysician, tag::RequestingService,
                         tag::RequestedProcedureDescription, tag::AdmissionID, tag::SpecialNeeds,
                         tag::CurrentPatientLocation, tag::PatientInstitutionResidence, tag::PatientState,
                         tag::RequestedProcedureID, tag::RequestedProcedurePriority, tag::PatientTransportArrangements,
                         tag::ConfidentialityConstraintOnPatientDataDescription}) {
        // Printing group and element in hex names the offending tag when an attribute is absent or
        // has a value.
        EXPECT_TRUE(id.has(t) && id.text(t).isEmpty()) << std::hex << t.group << "," << t.element;
    }
    for (ToolkitTag t : {tag::RequestedContrastAgent, tag::ScheduledPerformingPhysicianName,
                         tag::ScheduledProcedureStepDescription, tag::ScheduledProcedureStepID,
                         tag::ScheduledProcedureStepLocation, tag::PreMedication}) {
        EXPECT_TRUE(step.has(t) && step.text(t).isEmpty()) << std::hex << t.group << "," << t.element;
    }
    // Comparing the tag lists checks both which keys each nested item holds and their order.
    EXPECT_EQ(id.firstItem(tag::ReferencedStudySequence).tags(),
              (QList<ToolkitTag>{tag::ReferencedSOPClassUID, tag::ReferencedSOPInstanceUID}));
    EXPECT_EQ(id.firstItem(tag::RequestedProcedureCodeSequence).tags(),
              (QList<ToolkitTag>{tag::CodeValue, tag::CodingSchemeDesignator, tag::CodeMeaning}));
    EXPECT_EQ(step.firstItem(tag::ScheduledProtocolCodeSequence).tags(), QList<ToolkitTag>{tag::CodeValue});
}

TEST(WorklistEntry, ReadsAMatchColumnByColumnLeavingWhatItLacksEmpty)
{
    // A null time leaves the start time attribute out of the step entirely, which is a different
    // case from an empty one.
    auto match = [](const QString& name, const QString& time) {
        ToolkitDataset d;
        d.setText(tag::PatientName, name);
        ToolkitDataset step;
        if (!time.isNull())
            step.setText(tag::ScheduledProcedureStepStartTime, time);
        d.setItems(tag::ScheduledProcedureStepSequence, {step});
        return d;
    };
    const struct {
        ToolkitDataset match;
        QStringList columns;  // time, last, first, middle
    } cases[] = {
        {match("Lindqvist^Åsa^Maria^Dr.^", "143000"), {"14:30:00", "Lindqvist", "Åsa", "Maria"}},
        {match("O'Brien^Sean", "0915"), {"09:15:00", "O´Brien", "Sean", ""}},
        {match("D'Arcy^Anne-Marie^O'Neil", "071500.123456"), {"07:15:00", "D´Arcy", "Anne-Marie", "O´Neil"}},
        {match("Solo", "8"), {"8", "Solo", "", ""}},
        // Only the alphabetic group; the ideographic one when that is all there is.
        {match("Yamada^Tarou=山田^太郎=やまだ^たろう", "1015"), {"10:15:00", "Yamada", "Tarou", ""}},
        {match("=山田^太郎", "1015"), {"10:15:00", "山田", "太郎", ""}},
        {match("", QString()), {"", "", "", ""}},
    };
    // Worked cases: "143000" gives "14:30:00"; "0915" gains ":00" seconds; ".123456" fractions are
    // dropped; "8" is too short to reshape and stays as is; apostrophes become ´; the fourth name
    // component "Dr." fills no column.
    for (const auto& c : cases) {
        const WorklistEntry e = WorklistEntry::fromMatch(c.match);
        EXPECT_EQ((QStringList{e.time, e.lastName, e.firstName, e.middleName}), c.columns);
        // The concatenation is empty only if all six columns the match does not carry stayed
        // empty.
        EXPECT_EQ(e.birthDate + e.patientId + e.sex + e.accessionNumber + e.bodyPart + e.studyDescription, "");
    }

    ToolkitDataset full = match("Berg^Eva", "1000");
    full.setText(tag::PatientBirthDate, "19600201");
    full.setText(tag::PatientID, "P-7");
    full.setText(tag::PatientSex, "F");
    full.setText(tag::AccessionNumber, "ACC-1");
    full.setText(tag::BodyPartExamined, "HAND");
    full.setText(tag::StudyDescription, "Hand re.");
    const WorklistEntry e = WorklistEntry::fromMatch(full);
    // The raw "19600201" is shown as the locale's short date through DateTexts, not as sent.
    EXPECT_EQ(e.birthDate, DateTexts::shortDate(QDate(1960, 2, 1)));
    EXPECT_EQ((QStringList{e.patientId, e.sex, e.accessionNumber, e.bodyPart, e.studyDescription}),
              (QStringList{"P-7", "F", "ACC-1", "HAND", "Hand re."}));
}

TEST(LocalAppointments, ListEveryAppointmentUntilARequiredValueIsMissing)
{
    test::TestStation station;
    // The view is replaced by one over the Loose table ordered by time, so rows arrive at 08:05,
    // 09:00, 10:00 and 11:00.
    const QString path = test::localAppointments(station.appFolder(), {
        "CREATE TABLE Loose (TerminZeit TEXT, LastName TEXT, FirstName TEXT, Birthdate TEXT, PATID TEXT, Sex TEXT,"
        " AccessionNumber TEXT, TerminBodypart TEXT, StudyDescription TEXT)",
        "INSERT INTO Loose VALUES ('2026-12-12 08:05:00', 'Åberg', 'Märta', '1955-01-02', 'P1', 'F', 'A-1', 'Hand', 'Hand li.')",
        "INSERT INTO Loose VALUES ('2026-12-12 09:00:00', 'Nulls', 'Optional', '1970-01-01', 'P2', 'M', NULL, NULL, NULL)",
        "INSERT INTO Loose VALUES ('2026-12-12 10:00:00', 'NoSex', 'Given', '1970-01-01', 'P3', NULL, NULL, NULL, NULL)",
        "INSERT INTO Loose VALUES ('2026-12-12 11:00:00', 'After', 'Fault', '1970-01-01', 'P4', 'M', NULL, NULL, NULL)",
        "DROP VIEW view_termin",
        "CREATE VIEW view_termin AS SELECT * FROM Loose ORDER BY TerminZeit",
    });
    const QList<WorklistEntry> entries = LocalAppointments::load(path, station.context().logger);
    // The 10:00 row has no sex, so loading stops there, and the complete 11:00 row after it is not
    // listed either: two entries.
    ASSERT_EQ(entries.size(), 2);
    WorklistEntry first;
    first.time = "08:05:00";
    first.lastName = "Åberg";
    first.firstName = "Märta";
    first.birthDate = DateTexts::shortDate(QDate(1955, 1, 2));
    first.patientId = "P1";
    first.sex = "F";
    first.accessionNumber = "A-1";
    first.bodyPart = "Hand";
    first.studyDescription = "Hand li.";
    EXPECT_EQ(entries[0], first);
    // NULL in accession number, body part and study description gives empty texts instead of
    // stopping the load.
    EXPECT_EQ(entries[1].accessionNumber + entries[1].bodyPart + entries[1].studyDescription, "");
    // The stop at the missing value is logged under this key.
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains("WorklistForm WLQueryLocal"));

    // A missing database is logged the same way and lists nothing.
    EXPECT_TRUE(LocalAppointments::load(station.path("station/gdt/none.dat"), station.context().logger).isEmpty());
    // A count of 2 shows the missing file added exactly one more entry.
    EXPECT_EQ(station.readFile("Logs/Error.log").count("WorklistForm WLQueryLocal"), 2);
}

TEST(WorklistEntry, TakesTextsWithoutControlCharactersAndNoLongerThanTheirAttributes)
{
    // What a faulty node or practice system sends must not make the images of
    // the entry invalid: the patient ID and descriptions hold 64 characters,
    // accession number, sex and body part 16, each name part 64.
    const QString controls = QStringLiteral("Ber\x1b[1mg\x07\t");
    // The node's match and the practice system's appointment get the same texts, and both results
    // must come out identical.
    ToolkitDataset match;
    match.setText(tag::PatientName, controls + "^" + QString(5000, 'N') + "^Mid\r\n");
    match.setText(tag::PatientID, QString(2000, '7'));
    match.setText(tag::PatientSex, "FEMALEFEMALEFEMALEFEMALE");
    match.setText(tag::AccessionNumber, QString(300, 'A'));
    match.setText(tag::BodyPartExamined, "HAND\x01" + QString(40, 'H'));
    match.setText(tag::StudyDescription, QString(1000, 'S'));

    WorklistDatabase::Appointment appointment;
    appointment.LastName = controls;
    appointment.FirstName = QString(5000, 'N');
    appointment.PATID = QString(2000, '7');
    appointment.Sex = "FEMALEFEMALEFEMALEFEMALE";
    appointment.AccessionNumber = QString(300, 'A');
    appointment.TerminBodypart = "HAND\x01" + QString(40, 'H');
    appointment.StudyDescription = QString(1000, 'S');

    for (const WorklistEntry& e : {WorklistEntry::fromMatch(match), WorklistEntry::fromAppointment(appointment)}) {
        // ESC, BEL and TAB are removed, but the printable "[1m" between them stays, giving
        // "Ber[1mg".
        EXPECT_EQ(e.lastName, "Ber[1mg");
        EXPECT_EQ(e.firstName, QString(64, 'N'));
        EXPECT_EQ(e.patientId, QString(64, '7'));
        // The 24-character sex is cut to its first 16 characters.
        EXPECT_EQ(e.sex, "FEMALEFEMALEFEMA");
        EXPECT_EQ(e.accessionNumber, QString(16, 'A'));
        // The control character is removed before cutting: removing it first leaves "HAND" plus 12
        // H at 16 characters, while cutting first would leave only 11 H.
        EXPECT_EQ(e.bodyPart, "HAND" + QString(12, 'H'));
        EXPECT_EQ(e.studyDescription, QString(64, 'S'));
    }
    // CR and LF are stripped from the middle name. Only the match is checked because the
    // appointment sets no middle name.
    EXPECT_EQ(WorklistEntry::fromMatch(match).middleName, "Mid");
}

TEST(WorklistModel, SortsAscendingByTheChosenColumnKeepingLocalRowsAheadOnEqualTimes)
{
    // Only time, last name and patient ID are filled; the ID identifies the row in the results.
    auto entry = [](const char* time, const char* last, const char* id) {
        WorklistEntry e;
        e.time = time;
        e.lastName = last;
        e.patientId = id;
        return e;
    };
    WorklistModel model;
    // Local rows come first, then the node's.
    model.setEntries({entry("10:00:00", "berg", "L1"), entry("08:30:00", "Zorn", "L2"), entry("10:00:00", "Ahl", "N1"),
                      entry("07:45:00", "Öberg", "N2")});
    // 07:45 (N2) and 08:30 (L2) lead; at the shared 10:00 the local L1 stays ahead of the node's
    // N1.
    model.sortByColumn(WorklistEntry::Time);
    auto ids = [&] {
        QStringList r;
        for (int row = 0; row < model.rowCount(); ++row)
            r << model.data(model.index(row, WorklistEntry::PatientID)).toString();
        return r;
    };
    EXPECT_EQ(ids(), (QStringList{"N2", "L2", "L1", "N1"}));
    model.sort(WorklistEntry::LastName, Qt::DescendingOrder);  // a header click keeps ascending order
    // Ahl, berg, Zorn, Öberg: lower-case "berg" sorts between, so case is ignored, and Ö comes
    // after Z.
    EXPECT_EQ(ids(), (QStringList{"N1", "L1", "L2", "N2"}));
    // The model reports LastName as its sort column even though the call asked for descending
    // order.
    EXPECT_EQ(model.sortColumn(), int(WorklistEntry::LastName));
}
