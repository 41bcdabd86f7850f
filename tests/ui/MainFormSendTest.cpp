#include "MessageBoxAnswers.h"
#include "WorkingStation.h"
#include "support/NetworkPeers.h"
#include "ui/SendCommands.h"

#include <QTemporaryDir>

using namespace station;
using namespace station::test;

namespace {

// An archive node that keeps what it receives.
struct ReceivingNode {
    QTemporaryDir received;
    PeerProcess storescp{QStringLiteral("storescp"),
                        {QStringLiteral("--unique-filenames"), QStringLiteral("--output-directory"), received.path()}};
    QStringList files() const { return QDir(received.path()).entryList(QDir::Files); }
};

// A working station whose archive node 1 is at port, with short timeouts.
void setArchiveNode(WorkingStation& ws, int port)
{
    Settings& s = ws.station.context().settings;
    s.LocalAET = QStringLiteral("CORVANA");
    s.Remote1_AET = QStringLiteral("ARCHIVE");
    s.Remote1_IP = QStringLiteral("127.0.0.1");
    s.Remote1_Port = QString::number(port);
    s.ConnectTimeout = 2;
    s.AssociationTimeout = 2;
    s.DimseTimeout = 2;
}

bool isArchived(WorkingStation& ws, const QString& uid)
{
    PatientDatabase& db = ws.form->session().database;
    db.OpenPatientDatabase();
    const std::optional<int> state = db.archivedState(uid);
    db.ClosePatientDatabase();
    return state.value_or(0) == -1;
}

QColor frameColour(WorkingStation& ws) { return ws.form->strip->Shape1->palette().color(QPalette::WindowText); }

}  // namespace

TEST(MainFormSend, TheStripsSendButtonSendsTheTickedImagesAndMarksThemArchived)
{
    ReceivingNode node;
    ASSERT_TRUE(node.storescp.isListening());
    WorkingStation ws;
    setArchiveNode(ws, node.storescp.port());
    ws.station.context().settings.AutoCheckSend = 1;
    ws.expose();
    ws.expose();
    ws.expose();
    // The user unticks the first: only the other two go.
    ws.form->strip->chkSend(1)->click();
    const QStringList uids = {ws.storedUid(2), ws.storedUid(3)};
    MessageBoxAnswers boxes;

    ws.press("cmdSendIMGs");

    EXPECT_EQ(node.files().size(), 2);
    EXPECT_FALSE(isArchived(ws, ws.storedUid(1)));
    for (const QString& uid : uids)
        EXPECT_TRUE(isArchived(ws, uid)) << uid.toStdString();
    for (int entry : {1, 2, 3})
        EXPECT_FALSE(ws.form->strip->chkSend(entry)->isChecked()) << entry;
    // The newest image is on screen: its frame turns green and its entry is marked.
    EXPECT_EQ(frameColour(ws), SendCommands::ArchivedFrame);
    EXPECT_TRUE(ws.form->strip->layout().entry(3).archived);
    EXPECT_FALSE(ws.form->strip->layout().entry(1).archived);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], "2 / 2 " + ws.station.context().messages.text(65));
    EXPECT_TRUE(ws.form->statusPanels[0]->text().isEmpty());
    EXPECT_EQ(ws.form->findChildren<TransferForm*>().size(), 0);  // the progress window went with the batch

    // Sent again with nothing ticked: the image on screen alone.
    ws.press("tbXRay_send");
    EXPECT_EQ(node.files().size(), 3);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], ws.station.context().messages.text(9));
}

TEST(MainFormSend, AnImageNodeOneDidNotStoreStaysUnarchivedAndTicked)
{
    // A node that refuses every association, and a port where nothing listens.
    PeerProcess refusing(QStringLiteral("storescp"), {QStringLiteral("--refuse")});
    ASSERT_TRUE(refusing.isListening());
    for (const int port : {refusing.port(), freeLoopbackPort()}) {
        WorkingStation ws;
        setArchiveNode(ws, port);
        ws.station.context().settings.AutoCheckSend = 1;
        ws.expose();
        const QColor before = frameColour(ws);
        // The batch asks Retry or Cancel; retried once, then cancelled.
        MessageBoxAnswers boxes({QMessageBox::Retry, QMessageBox::Cancel, QMessageBox::Ok});

        ws.press("mnuFileSend");

        ASSERT_EQ(boxes.texts.size(), 3) << port;
        const QString failure = ws.station.context().messages.text(8) + "\r\nARCHIVE";
        EXPECT_EQ(boxes.texts[0], failure);
        EXPECT_EQ(boxes.texts[1], failure);
        EXPECT_EQ(boxes.texts[2], "0 / 1 " + ws.station.context().messages.text(45));
        EXPECT_FALSE(isArchived(ws, ws.storedUid(1)));
        EXPECT_TRUE(ws.form->strip->chkSend(1)->isChecked());
        EXPECT_EQ(frameColour(ws), before);
        EXPECT_TRUE(ws.station.readFile("Logs/Error.log").contains("MainForm StartTransfer"));
    }
}

TEST(MainFormSend, TheWindowStaysWhileASendWaitsForANodeThatDoesNotAnswer)
{
    SilentListener silent;
    WorkingStation ws;
    setArchiveNode(ws, silent.port());
    ws.expose();
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(50);
    // The user closes the window while the send waits.
    QTimer::singleShot(300, ws.form.get(), [&] { ws.form->close(); });
    MessageBoxAnswers boxes;

    ws.press("tbXRay_send");

    EXPECT_GT(ticks, 5);  // the window went on serving its timers
    EXPECT_EQ(ws.ended, 0);
    EXPECT_TRUE(ws.form->isVisible());
    EXPECT_EQ(boxes.texts.size(), 1);  // the failure, from a window that is still there
    EXPECT_FALSE(isArchived(ws, ws.storedUid(1)));
}
