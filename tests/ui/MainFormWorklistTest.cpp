/*
 * Runs the main window against a local worklist node that serves two of today's scheduled steps;
 * the second test also starts a receiving archive process. configure points the worklist settings
 * at that node, shortens the network timeouts to 2 and sets the scan path to a simulator command
 * that delivers a 320x400 picture. The tests check three things. X-ray refuses to act until a
 * patient is chosen. A worklist pick fills the patient fields and the window title. Both a normal
 * exposure and an emergency study sent after answering Yes leave with the picked patient's
 * identifiers.
 */
#include "MessageBoxAnswers.h"
#include "WindowAnswers.h"
#include "WorkingStation.h"
#include "support/QueryPeers.h"
#include "ui/AcquisitionCommands.h"

#include <QTemporaryDir>

using namespace station;
using namespace station::test;

namespace {

std::vector<ScheduledStep> todaysSteps()
{
    const QDate today = QDate::currentDate();
    return {
        {"ISO_IR 100", "Müller^Hans", "P001", "19600201", "M", "ACC001", today, "083000", "XRAY1", "CR"},
        {"ISO_IR 192", "Åström^Åsa", "P002", "19751224", "F", "ACC002", today, "091500", "XRAY1", "CR"},
    };
}

// The station asks the worklist node and exposes with the acquisition simulator.
void configure(WorkingStation& ws, int worklistPort)
{
    Settings& s = ws.station.context().settings;
    s.WorklistLocalAET = QStringLiteral("XRAY1");
    s.WorklistRemoteAET = WorklistNode::AeTitle;
    s.WorklistRemoteIP = QStringLiteral("127.0.0.1");
    s.WorklistRemotePort = QString::number(worklistPort);
    s.WorklistModality = QStringLiteral("CR");
    s.ConnectTimeout = 2;
    s.AssociationTimeout = 2;
    s.DimseTimeout = 2;
    s.IsArray = true;
    // ScanPath holds the whole command line; its --size 320x400 is what the width and height
    // checks later expect.
    s.ScanPath = builtStationFolder() + QStringLiteral("/acquire-sim --delay 100 --size 320x400");
}

QString xrayImage(WorkingStation& ws) { return ws.form->standardPanel->tbXRay->buttonImage("xray"); }

}  // namespace

TEST(MainFormWorklist, ThePatientTakenFromTheWorklistIsTheOneTheNextExposureIsMadeFor)
{
    WorklistNode node(todaysSteps());
    ASSERT_TRUE(node.isListening());
    WorkingStation ws;
    configure(ws, node.port());
    MessageBoxAnswers boxes;

    // No patient yet: X-ray is grey and only says why nothing happens.
    EXPECT_EQ(xrayImage(ws), AcquisitionCommands::NotReadyImage);
    // With no patient the press only shows one message box. The wait that follows gives any
    // wrongly started exposure time to reach the strip.
    ws.press("tbXRay_xray");
    EXPECT_EQ(boxes.texts.size(), 1);
    QTest::qWait(600);
    EXPECT_EQ(ws.form->strip->layout().visibleCount(), 0);

    // The answerer is armed before the press that opens the worklist; pick->seen is checked
    // afterwards to prove it was reached.
    auto pick = applyWorklistEntry("P001");
    ws.press("tbGeneral_worklist");
    ASSERT_TRUE(pick->seen);
    EXPECT_TRUE(ws.form->windowTitle().endsWith("P001, Müller / Hans")) << ws.form->windowTitle().toStdString();
    EXPECT_EQ(ws.form->session().panel.value(PatientPanel::PatientID), "P001");
    EXPECT_EQ(xrayImage(ws), AcquisitionCommands::ReadyImage);

    // X-ray starts the simulator; its picture becomes an image of this patient.
    ws.press("tbXRay_xray");
    // A 20 s timeout, because the picture comes from a separate simulator process.
    QTRY_COMPARE_WITH_TIMEOUT(ws.form->strip->layout().visibleCount(), 1, 20000);
    const ToolkitImage image = ws.stored(1);
    EXPECT_EQ(image.attribute(tag::PatientID), "P001");
    EXPECT_EQ(image.attribute(tag::PatientName), "Müller^Hans");
    EXPECT_EQ(image.attribute(tag::AccessionNumber), "ACC001");
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.height(), 400);
    // Still one box: the successful exposure raised no message of its own.
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST(MainFormWorklist, AnEmergencyStudySentWithYesGetsItsPatientFromTheWorklistBeforeItLeaves)
{
    WorklistNode node(todaysSteps());
    QTemporaryDir received;
    PeerProcess archive(QStringLiteral("storescp"), {QStringLiteral("--output-directory"), received.path()});
    ASSERT_TRUE(node.isListening() && archive.isListening());
    WorkingStation ws;
    configure(ws, node.port());
    Settings& s = ws.station.context().settings;
    s.LocalAET = QStringLiteral("CORVANA");
    s.Remote1_AET = QStringLiteral("ARCHIVE");
    s.Remote1_IP = QStringLiteral("127.0.0.1");
    s.Remote1_Port = QString::number(archive.port());

    // The emergency study is exposed at once.
    ws.press("tbGeneral_notfall");
    QTRY_COMPARE_WITH_TIMEOUT(ws.form->strip->layout().visibleCount(), 1, 20000);
    // The emergency study is exposed before any patient is known, under a fixed patient ID.
    EXPECT_EQ(ws.stored(1).attribute(tag::PatientID), "000-000-000");

    // Send asks who the patient is (Yes: the worklist), then sends.
    MessageBoxAnswers boxes({QMessageBox::Yes, QMessageBox::Ok});
    auto pick = applyWorklistEntry("P002");
    // Yes to the first box leads to the worklist, where the P002 entry is applied; Ok dismisses
    // the result box, whose text is checked.
    ws.press("tbXRay_send");

    ASSERT_TRUE(pick->seen);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], ws.station.context().messages.text(9));
    const QStringList files = QDir(received.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const ToolkitImage sent = ToolkitImage::readDicom(received.path() + "/" + files[0]);
    // The archived file carries the worklist patient rather than the emergency ID, so the patient
    // was applied before sending.
    EXPECT_EQ(sent.attribute(tag::PatientID), "P002");
    EXPECT_EQ(sent.attribute(tag::PatientName), "Åström^Åsa");
    EXPECT_TRUE(ws.form->windowTitle().endsWith("P002, Åström / Åsa"));
}
