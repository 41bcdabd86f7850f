/*
 * Checks that ArchiveNodes::configured keeps only the remote nodes that have an AE title, an
 * address and a port. Node 2 has no address and is dropped. Each kept node keeps its slot number
 * and gets the station's trimmed title as its calling title. firstNodeConfigured turns false once
 * node 1 loses its port.
 */
#include "core/Settings.h"
#include "output/ArchiveNodes.h"

#include <gtest/gtest.h>

using namespace station;

TEST(ArchiveNodes, ANodeTakesPartWithAllThreeValuesAndIsCalledWithTheStationsTitle)
{
    Settings s;
    s.LocalAET = QStringLiteral(" CORVANA ");
    s.Remote1_AET = QStringLiteral("PACS");
    s.Remote1_IP = QStringLiteral("10.0.0.5");
    s.Remote1_Port = QStringLiteral("4242");
    s.Remote2_AET = QStringLiteral("NO_ADDRESS");
    s.Remote2_Port = QStringLiteral("104");
    s.Remote3_AET = QStringLiteral("BACKUP ");
    s.Remote3_IP = QStringLiteral("backup.example");
    s.Remote3_Port = QStringLiteral("11112");

    const QList<ArchiveNode> nodes = ArchiveNodes::configured(s);

    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].number, 1);
    EXPECT_EQ(nodes[0].peer.describe(), "PACS at 10.0.0.5:4242");
    EXPECT_EQ(nodes[0].peer.callingAeTitle, "CORVANA");
    EXPECT_EQ(nodes[1].number, 3);
    EXPECT_EQ(nodes[1].peer.describe(), "BACKUP at backup.example:11112");
    EXPECT_EQ(nodes[1].peer.callingAeTitle, "CORVANA");
    EXPECT_TRUE(ArchiveNodes::firstNodeConfigured(s));
    s.Remote1_Port.clear();
    EXPECT_FALSE(ArchiveNodes::firstNodeConfigured(s));
}
