/*
 * Tests PatientQueryForm, the window that lists a query partner's patients for a search and hands
 * one back. A QueryStation prepares the language database that supplies the form's captions, or a
 * broken one, and a PatientQuery points at a test::QueryPartner or at a port with nothing
 * listening. QueryPatient starts the search, queryEnded marks its end, and hitTaken carries the
 * chosen patient. The tests cover the captions, the list contents, the double click, the status
 * shown on failure, and falling back to built-in captions.
 */
#include "core/DateTexts.h"
#include "support/QueryPeers.h"
#include "support/TestStation.h"
#include "worklist/widgets/PatientQueryForm.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace station;

namespace {
// Short timeouts so a missing partner ends the query quickly.
const NetworkTimeouts Short{2, 2, 2};

// Either copies the built language database or writes 4096 'x' bytes in its place; setUpTexts then
// loads the texts the form reads its captions from.
struct QueryStation : test::TestStation {
    explicit QueryStation(bool brokenTexts = false)
    {
        QDir().mkpath(appFolder() + "/GUI");
        if (brokenTexts) {
            QFile garbage(appFolder() + "/GUI/guilang.dat");
            garbage.open(QIODevice::WriteOnly);
            garbage.write(QByteArray(4096, 'x'));
        } else {
            QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", appFolder() + "/GUI/guilang.dat");
        }
        // Must run after the file is in place, since it reads that file.
        context().setUpTexts(0);
    }
};
}  // namespace

TEST(PatientQueryWindow, ListsTheHitsAndHandsTheDoubleClickedOneToTheDialog)
{
    test::QueryPartner partner(std::vector<test::StoredPatient>{
        {"ISO_IR 100", "Müller^Hans", "P100", "19600201", "M"},
        {"ISO_IR 192", "Müller^Åsa", "P101", "19751224", "F"},
        {"ISO_IR 100", "Berg^Eva", "P102", "19500101", "F"},
    });
    ASSERT_TRUE(partner.isListening());
    QueryStation station;
    PatientQuery query(DicomPeer{"127.0.0.1", partner.port(), test::QueryPartner::AeTitle, "XRAY1"}, Short);
    PatientQueryForm form(query, *station.context().texts, station.context().logger);
    QSignalSpy ended(&form, &PatientQueryForm::queryEnded);
    QSignalSpy taken(&form, &PatientQueryForm::hitTaken);
    // The search uses only the last name; the other three criteria stay empty.
    form.QueryPatient("Müller", "", "", "");
    form.show();
    // The list is only complete once queryEnded has fired.
    ASSERT_TRUE(ended.wait(10000));

    EXPECT_EQ(form.windowTitle(), "Patientenabfrage");
    auto* list = form.findChild<QTreeWidget*>("lvQuery");
    EXPECT_EQ(list->headerItem()->text(0), "Patienten-ID");
    EXPECT_EQ(list->headerItem()->text(4), "Geschlecht");
    // 2500 twips at 15 twips per pixel is 166.67, rounded to 167.
    EXPECT_EQ(list->columnWidth(0), 167);  // 2500 twips
    // Two of the three stored patients match the last name.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* asa = list->findItems("P101", Qt::MatchExactly, 0).value(0);
    ASSERT_NE(asa, nullptr);
    EXPECT_EQ(asa->text(2), "Åsa");
    // Only the horizontal bits are compared, since the alignment may also carry a vertical flag.
    EXPECT_EQ(asa->textAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const QPoint cell = list->visualItemRect(asa).center();
    // The single click selects the row before the double click takes it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(taken.count(), 1);
    EXPECT_EQ(taken.first().first().value<PatientQueryHit>(),
              (PatientQueryHit{"P101", "Müller", "Åsa", DateTexts::shortDate(QDate(1975, 12, 24)), "F"}));
    // Handing over the hit hides the window.
    EXPECT_FALSE(form.isVisible());
}

TEST(PatientQueryWindow, APartnerThatDoesNotAnswerLeavesTheListEmptyWithTheReason)
{
    QueryStation station;
    // A free loopback port, so the connection is refused.
    PatientQuery query(DicomPeer{"127.0.0.1", test::freeLoopbackPort(), "QRNODE", "XRAY1"}, Short);
    PatientQueryForm form(query, *station.context().texts, station.context().logger);
    QSignalSpy ended(&form, &PatientQueryForm::queryEnded);
    QSignalSpy taken(&form, &PatientQueryForm::hitTaken);
    form.QueryPatient("", "P1", "", "");
    form.show();
    ASSERT_TRUE(ended.wait(10000));
    auto* status = form.findChild<QLabel*>("lblStatus");
    // The status label shows only when the query failed, and it names the reason.
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->text().contains("connection refused")) << status->text().toStdString();
    // Nothing to take: Enter leaves the window open.
    QTest::keyClick(form.findChild<QTreeWidget*>("lvQuery"), Qt::Key_Return);
    EXPECT_TRUE(taken.isEmpty());
}

TEST(PatientQueryWindow, ABrokenLanguageDatabaseKeepsTheBuiltInCaptionsAndIsLogged)
{
    // With the garbage file, loading the texts fails.
    QueryStation station(true);
    PatientQuery query(DicomPeer{"127.0.0.1", test::freeLoopbackPort(), "QRNODE", "XRAY1"}, Short);
    PatientQueryForm form(query, *station.context().texts, station.context().logger);
    EXPECT_EQ(form.windowTitle(), "Patient Query");
    EXPECT_EQ(form.findChild<QTreeWidget*>("lvQuery")->headerItem()->text(0), "ID");
    // The failure is logged under this key while the form keeps its built-in captions.
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains("PatientQueryForm Form_Load"));
}
