/*
 * Drives WorklistLoader against real peers from support/QueryPeers: a worklist node that serves
 * scheduled steps, a storescp process that refuses associations, a listener that never answers,
 * and a free port with nothing behind it. Each test calls load with a date and waits on the loaded
 * or failed signal through QSignalSpy. A successful load is checked for which steps pass the date,
 * station and modality filter, for how names and times are decoded, and for local appointments
 * coming first. Failures are checked for their description, for arriving within five seconds, and
 * for cancel ending a load with no outcome.
 */
#include "core/DateTexts.h"
#include "core/StationError.h"
#include "support/QueryPeers.h"
#include "support/TestStation.h"
#include "worklist/WorklistLoader.h"
#include "worklist/WorklistModel.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Short timeouts let the silent-listener case fail inside the 5000 ms bound checked below.
const NetworkTimeouts Short{2, 2, 2};

using test::ScheduledStep;
using test::WorklistNode;

// importLocal defaults to false, so the failure cases ask only the node.
WorklistSettings nodeSettings(int port, bool importLocal = false)
{
    WorklistSettings s;
    s.localAet = "XRAY1";
    s.remoteAet = WorklistNode::AeTitle;
    s.remoteIp = "127.0.0.1";
    s.remotePort = QString::number(port);
    s.station = "ROOM2";
    s.modality = "CR";
    s.importLocal = importLocal;
    return s;
}

// Collects one column's display text per entry, in list order.
QStringList column(const QList<WorklistEntry>& entries, WorklistEntry::Column c)
{
    QStringList values;
    for (const WorklistEntry& e : entries)
        values << e.column(c);
    return values;
}

}  // namespace

TEST(WorklistQuery, ListsTodaysStepsOfThisStationDecodedAfterTheLocalAppointments)
{
    const QDate today = QDate::currentDate();
    // Of the seven steps only three match today, XRAY1 and CR; the rows for tomorrow, yesterday,
    // station OTHER and modality MG must be filtered out. Two rows declare character sets to test
    // decoding.
    WorklistNode node(std::vector<ScheduledStep>{
        {"ISO_IR 100", "Müller^Hans^Peter", "P001", "19600201", "M", "ACC001", today, "083000", "XRAY1", "CR"},
        {"ISO_IR 192", "Åström^Åsa^Märta^Dr", "P002", "19751224", "F", "ACC002", today, "071500", "XRAY1", "CR"},
        {"", "O'Brien^Sean", "P003", "", "", "", today, "1000", "XRAY1", "CR"},
        {"", "Tomorrow^Tom", "P004", "19900101", "M", "ACC004", today.addDays(1), "090000", "XRAY1", "CR"},
        {"", "Yesterday^Yvonne", "P005", "19900101", "F", "ACC005", today.addDays(-1), "090000", "XRAY1", "CR"},
        {"", "Other^Station", "P006", "19900101", "F", "ACC006", today, "090000", "OTHER", "CR"},
        {"", "Mammo^Mia", "P007", "19900101", "F", "ACC007", today, "090000", "XRAY1", "MG"},
    });
    ASSERT_TRUE(node.isListening());
    test::TestStation station;
    const QString local = test::localAppointments(
        station.appFolder(), {"INSERT INTO Termin (TerminZeit, PATID, LastName, FirstName, Birthdate, Sex) VALUES ('" +
                              today.toString(Qt::ISODate) + " 08:00:00', 'L1', 'Lokal', 'Lena', '1980-05-06', 'F')"});

    // The path returned by localAppointments plus importLocal true makes the loader also read the
    // local database.
    WorklistLoader loader(nodeSettings(node.port(), true), Short, local, station.context().logger);
    QSignalSpy loaded(&loader, &WorklistLoader::loaded);
    QSignalSpy failed(&loader, &WorklistLoader::failed);
    loader.load(today);
    // If no list arrives, the failure description, when there is one, is printed with the
    // assertion.
    ASSERT_TRUE(loaded.wait(10000)) << (failed.isEmpty() ? "" : failed.first().first().toString().toStdString());
    const auto entries = loaded.first().first().value<QList<WorklistEntry>>();
    // Three node steps plus one local row.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.first().patientId, "L1");  // local rows come first

    WorklistModel model;
    model.setEntries(entries);
    model.sortByColumn(WorklistEntry::Time);
    const QList<WorklistEntry>& sorted = model.entries();
    // The node's "1000" becomes "10:00:00", and after sorting by time the local 08:00 row falls
    // between the node's 07:15 and 08:30.
    EXPECT_EQ(column(sorted, WorklistEntry::Time), (QStringList{"07:15:00", "08:00:00", "08:30:00", "10:00:00"}));
    EXPECT_EQ(column(sorted, WorklistEntry::LastName), (QStringList{"Åström", "Lokal", "Müller", "O´Brien"}));
    EXPECT_EQ(column(sorted, WorklistEntry::FirstName), (QStringList{"Åsa", "Lena", "Hans", "Sean"}));
    EXPECT_EQ(column(sorted, WorklistEntry::MiddleName), (QStringList{"Märta", "", "Peter", ""}));
    EXPECT_EQ(column(sorted, WorklistEntry::AccessionNumber), (QStringList{"ACC002", "", "ACC001", ""}));
    EXPECT_EQ(sorted[2].birthDate, DateTexts::shortDate(QDate(1960, 2, 1)));
    EXPECT_EQ(sorted[2].sex, "M");
    EXPECT_EQ(sorted[3].birthDate + sorted[3].sex, "");  // missing attributes leave the cells empty
}

TEST(WorklistQuery, ANodeThatFailsEndsTheLoadWithItsDescriptionAndACancelEndsItAtOnce)
{
    test::PeerProcess refusing("storescp", {"--refuse"});
    test::SilentListener silent;
    ASSERT_TRUE(refusing.isListening());
    test::TestStation station;
    const struct {
        const char* what;
        int port;
        const char* described;
    } cases[] = {
        {"nothing listening", test::freeLoopbackPort(), "connection refused"},
        {"association rejected", refusing.port(), "association rejected"},
        {"no answer", silent.port(), "association timeout"},
    };
    // Each case must fail within 5000 ms, and its description must hold both the reason and the
    // node's AE title.
    for (const auto& c : cases) {
        WorklistLoader loader(nodeSettings(c.port), Short, {}, station.context().logger);
        QSignalSpy failed(&loader, &WorklistLoader::failed);
        QElapsedTimer timer;
        timer.start();
        loader.load(QDate::currentDate());
        ASSERT_TRUE(failed.wait(10000)) << c.what;
        EXPECT_LT(timer.elapsed(), 5000) << c.what;
        const QString description = failed.first().first().toString();
        EXPECT_TRUE(description.contains(c.described) && description.contains(WorklistNode::AeTitle))
            << c.what << ": " << description.toStdString();
    }

    // Cancelled while the node keeps silent: no outcome arrives, the window is free at once.
    WorklistLoader loader(nodeSettings(silent.port()), NetworkTimeouts{30, 30, 30}, {}, station.context().logger);
    QSignalSpy loaded(&loader, &WorklistLoader::loaded);
    QSignalSpy failed(&loader, &WorklistLoader::failed);
    loader.load(QDate::currentDate());
    // Thirty-second timeouts keep the load pending until cancel.
    EXPECT_TRUE(loader.isLoading());
    loader.cancel();
    // Cancel clears the loading state synchronously, before any event is processed.
    EXPECT_FALSE(loader.isLoading());
    // Waiting 1.5 s without a failed signal shows that the cancelled association reports nothing.
    EXPECT_FALSE(failed.wait(1500));
    EXPECT_TRUE(loaded.isEmpty());
}
