#include "core/DateTexts.h"
#include "dicom_toolkit/DicomTags.h"
#include "support/NetworkPeers.h"
#include "worklist/PatientQuery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;

namespace {

const NetworkTimeouts Short{2, 2, 2};

struct StoredPatient {
    const char* characterSet;
    QString name;
    const char* patientId;
    const char* birthDate;  // "" leaves it out
    const char* sex;
};

// A query partner: dcmqrscp with a patient-root database of one image per
// patient, indexed with dcmqridx.
class QueryPartner {
public:
    static constexpr const char* AeTitle = "QRNODE";

    explicit QueryPartner(const std::vector<StoredPatient>& patients)
    {
        const QString db = dir_.path() + "/db";
        QDir().mkpath(db);
        QStringList files;
        int n = 0;
        for (const StoredPatient& p : patients)
            files << image(p, ++n);
        QProcess::execute("dcmqridx", QStringList{db} + files);
        const QString config = dir_.path() + "/dcmqrscp.cfg";
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write("NetworkTCPPort = 104\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                "HostTable BEGIN\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                "AETable BEGIN\n" + QByteArray(AeTitle) + " " + db.toUtf8() + " RW (100, 64mb) ANY\nAETable END\n");
        f.close();
        partner_ = std::make_unique<test::PeerProcess>("dcmqrscp", QStringList{"-c", config});
    }
    bool isListening() const { return partner_->isListening(); }
    DicomPeer peer() const { return DicomPeer{"127.0.0.1", partner_->port(), AeTitle, "XRAY1"}; }

private:
    QString image(const StoredPatient& p, int n)
    {
        QByteArray dump;
        auto line = [&](const char* tagAndVr, const QByteArray& value) { dump += QByteArray(tagAndVr) + " [" + value + "]\n"; };
        const QByteArray uid = "1.2.826.0.1.3680043.2.1143.7." + QByteArray::number(n);
        line("(0008,0005) CS", p.characterSet);
        line("(0008,0016) UI", "1.2.840.10008.5.1.4.1.1.7");
        line("(0008,0018) UI", uid + ".1.1");
        line("(0008,0020) DA", "20240307");
        line("(0008,0060) CS", "OT");
        line("(0010,0010) PN", QByteArray(p.characterSet) == "ISO_IR 192" ? p.name.toUtf8() : p.name.toLatin1());
        line("(0010,0020) LO", p.patientId);
        if (*p.birthDate)
            line("(0010,0030) DA", p.birthDate);
        if (*p.sex)
            line("(0010,0040) CS", p.sex);
        line("(0020,000d) UI", uid);
        line("(0020,000e) UI", uid + ".1");
        line("(0020,0010) SH", "1");
        line("(0020,0011) IS", "1");
        line("(0020,0013) IS", "1");
        const QString dumpPath = dir_.path() + QString("/%1.dump").arg(n);
        QFile f(dumpPath);
        f.open(QIODevice::WriteOnly);
        f.write(dump);
        f.close();
        const QString file = dir_.path() + QString("/db/%1.dcm").arg(n);
        QProcess::execute("dump2dcm", {"--write-xfer-little", dumpPath, file});
        return file;
    }

    QTemporaryDir dir_;
    std::unique_ptr<test::PeerProcess> partner_;
};

QStringList ids(const QList<PatientQueryHit>& hits)
{
    QStringList r;
    for (const PatientQueryHit& h : hits)
        r << h.patientId;
    r.sort();
    return r;
}

}  // namespace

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

TEST(PatientQuery, FindsPatientsAtThePartnerWithTheirNamesIntact)
{
    QueryPartner partner({
        {"ISO_IR 100", "Müller^Hans", "P100", "19600201", "M"},
        {"ISO_IR 100", "Müller^Anna^Maria", "P101", "19620303", "F"},
        {"ISO_IR 192", "Åström^Åsa", "P200", "19751224", "F"},
        {"ISO_IR 100", "Solo", "P300", "", ""},
        {"ISO_IR 192", "Łukasiewicz^Jan", "P400", "19500505", "M"},
    });
    ASSERT_TRUE(partner.isListening());
    auto query = [&](const QString& last, const QString& id, const QString& first, const QString& birth) {
        PatientQuery q(partner.peer(), Short);
        QSignalSpy found(&q, &PatientQuery::hitsFound);
        QSignalSpy failed(&q, &PatientQuery::failed);
        q.QueryPatient(last, id, first, birth);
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
    EXPECT_EQ(anna[0].lastName + "|" + anna[0].firstName, "Müller|Anna");  // further name parts are dropped
    const auto solo = query("", "P300", "", "");
    ASSERT_EQ(solo.size(), 1);
    EXPECT_EQ(solo[0], (PatientQueryHit{"P300", "Solo", "", "", ""}));
}

TEST(PatientQuery, APartnerThatDoesNotAnswerEndsInAFailure)
{
    PatientQuery q(DicomPeer{"127.0.0.1", test::freeLoopbackPort(), "QRNODE", "XRAY1"}, Short);
    QSignalSpy failed(&q, &PatientQuery::failed);
    q.QueryPatient("Müller", "", "", "");
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_TRUE(failed.first().first().toString().contains("verification"));
}
