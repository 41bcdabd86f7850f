/*
 * Tests the patient query and the worklist settings it sits beside. It checks which station titles
 * and addresses each uses, and how the query identifier sends a name with wildcards, the ID and a
 * converted birth date. It also checks how an answer becomes a hit. Against a local QueryPartner
 * holding patients in Latin-1 and UTF-8, real queries must return the expected IDs with names
 * intact. A partner that does not answer ends in the failed signal instead of a hang.
 */
#include "core/DateTexts.h"
#include "dicom_toolkit/DicomTags.h"
#include "support/QueryPeers.h"
#include "worklist/PatientQuery.h"
#include "worklist/WorklistSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Three network timeouts of 2 each, so a dead partner fails well inside the tests' 10 s waits.
const NetworkTimeouts Short{2, 2, 2};

using test::QueryPartner;

DicomPeer partnerPeer(const QueryPartner& partner)
{
    // Calls the local partner on loopback at its port, using its own AE title, from XRAY1.
    return DicomPeer{"127.0.0.1", partner.port(), QueryPartner::AeTitle, "XRAY1"};
}

QStringList ids(const QList<PatientQueryHit>& hits)
{
    QStringList r;
    for (const PatientQueryHit& h : hits)
        r << h.patientId;
    // Sorted so the comparison does not depend on the order in which the partner returns matches.
    r.sort();
    return r;
}

}  // namespace

TEST(QueryNodes, ThePatientQueryCallsWithTheStationsTitleTheWorklistWithItsOwn)
{
    Settings s;
    s.LocalAET = "CORVANA";
    s.PatientQueryAET = "QRNODE";
    s.PatientQueryIP = "10.0.0.7";
    s.PatientQueryPort = "104";
    s.WorklistLocalAET = "XRAY1";
    s.WorklistRemoteAET = "RIS";
    s.WorklistRemoteIP = "10.0.0.8";
    s.WorklistRemotePort = "";
    s.WorklistStation = "ROOM2";
    s.WorklistModality = "CR";

    // The query partner comes from the PatientQuery fields and calls with the station's LocalAET.
    // The worklist instead uses its own WorklistLocalAET.
    const DicomPeer partner = PatientQuery::partnerFrom(s);
    EXPECT_EQ(partner.describe(), "QRNODE at 10.0.0.7:104");
    EXPECT_EQ(partner.callingAeTitle, "CORVANA");

    WorklistSettings worklist = WorklistSettings::from(s);
    EXPECT_EQ(worklist.localAet, "XRAY1");
    EXPECT_EQ(worklist.remoteAet, "RIS");
    // An empty remote port leaves the worklist node unconfigured, even with a title and address.
    EXPECT_FALSE(worklist.nodeConfigured());  // no port: the node is not asked
    s.WorklistRemotePort = "2575";
    EXPECT_TRUE(WorklistSettings::from(s).nodeConfigured());
}

TEST(PatientQueryIdentifier, SendsTheIdAlwaysAndNameAndBirthDateOnlyWhenGiven)
{
    const QString birth = DateTexts::shortDate(QDate(1960, 2, 1));
    const struct {
        const char* last;
        const char* id;
        const char* first;
        QString birthDate;
        const char* name;  // nullptr: not sent
        const char* sentBirthDate;
    } cases[] = {
        {"Müller", "", "Hans", birth, "Müller^Hans", "19600201"},
        {"Müller", "P1", "", "", "Müller*", nullptr},
        {"", "", "Hans", "", "*^Hans*", nullptr},
        {"", "P1", "", "not a date", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const ToolkitDataset id = PatientQuery::identifier(c.last, c.id, c.first, c.birthDate);
        EXPECT_EQ(id.text(tag::QueryRetrieveLevel), "PATIENT");
        EXPECT_TRUE(id.has(tag::PatientID));
        EXPECT_EQ(id.text(tag::PatientID), c.id);
        EXPECT_EQ(id.has(tag::PatientName) && !id.text(tag::PatientName).isEmpty(), c.name != nullptr) << c.last;
        if (c.name) {
            EXPECT_EQ(id.text(tag::PatientName), c.name);
        }
        EXPECT_EQ(id.text(tag::PatientBirthDate), c.sentBirthDate ? c.sentBirthDate : "");
        // Sex and birth date are asked for in every case.
        EXPECT_TRUE(id.has(tag::PatientSex) && id.has(tag::PatientBirthDate));
    }
}

TEST(PatientQuery, AHitTakesTheAlphabeticNameAndBoundedTexts)
{
    ToolkitDataset match;
    // Only the part before '=', the alphabetic form, is used for the names.
    match.setText(tag::PatientName, "Yamada^Tarou=山田^太郎");
    match.setText(tag::PatientID, "J\x1b" + QString(100, '1'));
    match.setText(tag::PatientBirthDate, "19600201");
    match.setText(tag::PatientSex, "M\n");
    // The control characters are dropped and the ID is cut to 64 characters: J followed by 63
    // ones. The trailing newline goes from the sex.
    EXPECT_EQ(PatientQuery::hitFrom(match),
              (PatientQueryHit{QString(64, '1').prepend('J').left(64), "Yamada", "Tarou",
                               DateTexts::shortDate(QDate(1960, 2, 1)), "M"}));
}

TEST(PatientQuery, FindsPatientsAtThePartnerWithTheirNamesIntact)
{
    QueryPartner partner(std::vector<test::StoredPatient>{
        {"ISO_IR 100", "Müller^Hans", "P100", "19600201", "M"},
        {"ISO_IR 100", "Müller^Anna^Maria", "P101", "19620303", "F"},
        {"ISO_IR 192", "Åström^Åsa", "P200", "19751224", "F"},
        {"ISO_IR 100", "Solo", "P300", "", ""},
        {"ISO_IR 192", "Łukasiewicz^Jan", "P400", "19500505", "M"},
    });
    ASSERT_TRUE(partner.isListening());
    auto query = [&](const QString& last, const QString& id, const QString& first, const QString& birth) {
        PatientQuery q(partnerPeer(partner), Short);
        QSignalSpy found(&q, &PatientQuery::hitsFound);
        QSignalSpy failed(&q, &PatientQuery::failed);
        q.QueryPatient(last, id, first, birth);
        // On a missing answer the first failure message, if any, is shown with the assertion.
        EXPECT_TRUE(found.wait(10000)) << (failed.isEmpty() ? "" : failed.first().first().toString().toStdString());
        return found.isEmpty() ? QList<PatientQueryHit>() : found.first().first().value<QList<PatientQueryHit>>();
    };

    EXPECT_EQ(ids(query("Müller", "", "", "")), (QStringList{"P100", "P101"}));
    EXPECT_EQ(ids(query("", "", "", DateTexts::shortDate(QDate(1960, 2, 1)))), QStringList{"P100"});
    // A name beyond Latin-1 goes out in UTF-8.
    const auto lukasiewicz = query("Łukasiewicz", "", "Jan", "");
    ASSERT_EQ(lukasiewicz.size(), 1);
    EXPECT_EQ(lukasiewicz[0].lastName, "Łukasiewicz");

    const auto astrom = query("", "P200", "", "");
    ASSERT_EQ(astrom.size(), 1);
    EXPECT_EQ(astrom[0], (PatientQueryHit{"P200", "Åström", "Åsa", DateTexts::shortDate(QDate(1975, 12, 24)), "F"}));
    const auto anna = query("", "P101", "", "");
    ASSERT_EQ(anna.size(), 1);
    // A third name component is not joined into the first name.
    EXPECT_EQ(anna[0].lastName + "|" + anna[0].firstName, "Müller|Anna");  // further name parts are dropped
    const auto solo = query("", "P300", "", "");
    ASSERT_EQ(solo.size(), 1);
    // A name with one component and empty birth date and sex gives empty fields in the hit.
    EXPECT_EQ(solo[0], (PatientQueryHit{"P300", "Solo", "", "", ""}));
}

TEST(PatientQuery, APartnerThatDoesNotAnswerEndsInAFailure)
{
    // Nothing listens on a free loopback port, so the query cannot even verify the partner.
    PatientQuery q(DicomPeer{"127.0.0.1", test::freeLoopbackPort(), "QRNODE", "XRAY1"}, Short);
    QSignalSpy failed(&q, &PatientQuery::failed);
    q.QueryPatient("Müller", "", "", "");
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_TRUE(failed.first().first().toString().contains("verification"));
}
