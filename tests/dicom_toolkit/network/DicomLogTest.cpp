/*
 * Checks that DicomLog objects pick up the toolkit's messages about an association while they
 * exist, without being passed to the call that makes it. Each log filters by its category mask and
 * keeps a bounded list of entries. It signals entryAdded for each one and, once logToFile has
 * succeeded, writes each entry to that file until stop().
 */
#include "dicom_toolkit/DicomEcho.h"
#include "dicom_toolkit/DicomLog.h"
#include "support/NetworkPeers.h"
#include "support/TestStation.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;

namespace {

void echo(int port)
{
    // Any failure is ignored: only what the logs recorded is checked.
    try {
        DicomEcho::verify(DicomPeer{QStringLiteral("127.0.0.1"), port, QStringLiteral("ANY"), QStringLiteral("CORVANA")},
                          NetworkTimeouts{2, 2, 2});
    } catch (...) {
    }
}

}  // namespace

TEST(DicomLog, RecordsTheSelectedCategoriesOfAnAssociationIntoViewAndFile)
{
    test::PeerProcess storescp(QStringLiteral("storescp"), {});
    ASSERT_TRUE(storescp.isListening());
    QTemporaryDir dir;
    // The logs folder does not exist yet in the fresh temporary directory, and logToFile must
    // still succeed.
    const QString path = dir.path() + QStringLiteral("/logs/DICOMWorklist.log");

    DicomLog everything;
    everything.setCategoryMask(DicomLog::AllCategories);
    everything.setSizeLimit(1000);
    ASSERT_TRUE(everything.logToFile(path));
    DicomLog errorsOnly;
    errorsOnly.setCategoryMask(DicomLog::Error | DicomLog::Fatal);
    int signalled = 0;
    QObject::connect(&everything, &DicomLog::entryAdded, [&](const QString&) { ++signalled; });

    echo(storescp.port());

    const QStringList entries = everything.entries();
    EXPECT_GT(entries.size(), 3);
    // entryAdded fires exactly once for each entry kept in the view.
    EXPECT_EQ(signalled, entries.size());
    EXPECT_TRUE(entries.join('\n').contains("Requesting association with ANY at 127.0.0.1")) << entries.join('\n').toStdString();
    // A successful echo produces nothing in the Error or Fatal categories.
    EXPECT_TRUE(errorsOnly.entries().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("Requesting association with ANY at 127.0.0.1"));
    // Entries are written to the file with CRLF line ends.
    EXPECT_TRUE(written.endsWith("\r\n"));

    // After stop() the file stays as it is; the view goes on, within its limit.
    everything.stop();
    everything.setSizeLimit(2);
    echo(storescp.port());
    EXPECT_EQ(everything.entries().size(), 2);
    // A size limit of 2 cuts the view to two entries, while the file keeps exactly the bytes read
    // before stop().
    EXPECT_EQ(QFile(path).size(), written.size());
}

TEST(DicomLog, AnErrorsOnlyLogShowsWhyAnAssociationFailed)
{
    DicomLog errors;
    errors.setCategoryMask(DicomLog::Error | DicomLog::Fatal);
    // With nothing listening on a free port the echo fails with a refused connection, and that
    // must be the only error entry.
    const int port = test::freeLoopbackPort();
    echo(port);
    const QStringList entries = errors.entries();
    ASSERT_EQ(entries.size(), 1) << entries.join('\n').toStdString();
    EXPECT_TRUE(entries[0].contains(" E: DICOM verification association request with ANY at 127.0.0.1:"
                                    + QString::number(port) + ": connection refused"))
        << entries[0].toStdString();
}
