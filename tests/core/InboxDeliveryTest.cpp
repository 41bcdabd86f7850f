/*
 * Tests InboxDelivery, which places bytes or a copied file into an inbox folder under a final
 * name. Only complete files are seen there, and a temporary name ends in .partial. An existing
 * name is never overwritten, and file system failures become StationError with a number that names
 * the cause.
 */
#include "core/InboxDelivery.h"
#include "core/StationError.h"
#include "support/TestStation.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace station;

TEST(InboxDelivery, FilesAppearUnderTheirFinalNameOnlyWhenComplete)
{
    test::TestStation station;
    InboxDelivery inbox(station.path("station/scans"));
    const QString temp = inbox.temporaryPath("1.2.3.dcm");
    EXPECT_TRUE(temp.endsWith(".partial"));  // a name the watcher leaves alone
    inbox.deliverBytes("DICM", "1.2.4.dcm");
    station.writeFile("source.tif", "TIFF");
    inbox.deliverCopy(station.path("station/source.tif"), "copy.tif");
    // Only the two final names exist; no .partial file is left over.
    EXPECT_EQ(QDir(station.path("station/scans")).entryList(QDir::Files), (QStringList{"1.2.4.dcm", "copy.tif"}));
    EXPECT_EQ(station.readFile("scans/copy.tif"), "TIFF");
}

TEST(InboxDelivery, NeverOverwritesAFileWaitingInTheInbox)
{
    test::TestStation station;
    InboxDelivery inbox(station.path("station/scans"));
    inbox.deliverBytes("first", "same.dcm");
    EXPECT_THROW(inbox.deliverBytes("second", "same.dcm"), StationError);
    EXPECT_EQ(station.readFile("scans/same.dcm"), "first");
    EXPECT_EQ(QDir(station.path("station/scans")).entryList(QDir::Files).size(), 1);  // no partial left behind
    // A missing source file also throws instead of delivering.
    EXPECT_THROW(inbox.deliverCopy(station.path("station/missing.tif"), "m.tif"), StationError);
}

TEST(InboxDelivery, FailuresAreNamedAsTheFileSystemReportsThem)
{
    test::TestStation station;
    // The inbox is a file here: no access, not a full disk.
    station.writeFile("scans", "in the way");
    InboxDelivery blocked(station.path("station/scans"));
    try {
        blocked.deliverBytes("DICM", "1.2.5.dcm");
        ADD_FAILURE() << "delivered";
    } catch (const StationError& e) {
        // A file in place of the inbox folder must give an access error, not some other number.
        EXPECT_EQ(e.number(), StationError::PathFileAccessError) << e.description().toStdString();
    }
    // A name that waits in the inbox already.
    InboxDelivery inbox(station.path("station/inbox"));
    inbox.deliverBytes("first", "same.dcm");
    try {
        inbox.deliverBytes("second", "same.dcm");
        ADD_FAILURE() << "delivered twice";
    } catch (const StationError& e) {
        // A second delivery under the same name fails with FileAlreadyExists.
        EXPECT_EQ(e.number(), StationError::FileAlreadyExists);
    }
}
