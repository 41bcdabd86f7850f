#include "StripStation.h"
#include "acquisition/DicomFileImport.h"
#include "database/ImageRecords.h"
#include "dicom_toolkit/DicomTags.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::StripStation;

namespace {
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

// A DICOM file from the inbox through the import into the real strip: stored
// under its UID, it takes over a removed last entry with that entry's send
// mark; the same UID again becomes a copy with a new UID in an entry of its
// own, unmarked whatever "AutoCheckSend" says, the stored file untouched.
TEST(DicomFileImport, AReceivedImageJoinsTheStripUnderItsUidAndASecondArrivalBecomesACopy)
{
    StripStation s;
    // The import keeps a file only once its row is written: the station's database.
    ASSERT_TRUE(QFile::copy(test::builtStationFolder() + "/defaultlocal.mdb", s.folder.path("station/defaultlocal.mdb")));
    s.ctx.folders.ensurePatientDatabase();
    s.ctx.settings.AutoCheckSend = 1;
    ImageRecords images(s.ctx, s.db, s.patients, s.study, s.window);
    DicomFileImport import(s.ctx, images, s.patients, s.panel);
    ExposureStrip& strip = *s.strip;
    import.hooks.addThumbnail = [&](const QString& path) { strip.AddImportedThumbnail(path); };

    strip.CreateThumbnailImage(s.store(64, 48, "4.1"));
    strip.CreateThumbnailImage(s.store(64, 48, "4.2"));
    QTest::mouseClick(strip.chkSend(2), Qt::LeftButton);  // the user changes the mark by hand
    const bool mark = strip.chkSend(2)->isChecked();
    const int top = strip.ImgPrev(2)->y();
    strip.setPopupThumbnail(2);
    strip.PreviewPopupDelete();

    // A received image under a name that is not its UID, marked original in lower case.
    const QString received =
        s.store(64, 48, "4.9", {{tag::BodypartText.element, "Hand^links"}, {tag::OriginalMarker.element, "original"}});
    const QString inboxFile = s.ctx.folders.scanFolder() + "/received image.dcm";
    ASSERT_TRUE(QFile::rename(received, inboxFile));
    ASSERT_TRUE(import.ImportDicom(inboxFile, "received image.dcm")) << s.folder.readFile("Logs/Error.log").toStdString();
    const QString stored = s.ctx.settings.ImageStore + "4.9.dcm";
    EXPECT_EQ(readAll(stored), readAll(inboxFile));
    EXPECT_EQ(strip.layout().count(), 3);  // the template and two entries: the removed one is taken over
    EXPECT_EQ(strip.ImgPrev(2)->y(), top);
    EXPECT_EQ(strip.lblImgInfo(2)->text(), "ORIGINAL");
    EXPECT_EQ(strip.chkSend(2)->isChecked(), mark);
    EXPECT_EQ(strip.imagePaths().last(), stored);

    // The same file again: a copy under a new UID below, unmarked.
    ToolkitImage second = ToolkitImage::readDicom(inboxFile);
    second.removeAttribute(tag::OriginalMarker);
    second.writeDicom(inboxFile);
    const QByteArray before = readAll(stored);
    ASSERT_TRUE(import.ImportDicom(inboxFile, "received image.dcm"));
    EXPECT_EQ(readAll(stored), before);
    ASSERT_EQ(strip.layout().count(), 4);
    const QString copy = strip.imagePaths().last();
    const ToolkitImage copied = ToolkitImage::readDicom(copy);
    EXPECT_NE(copied.instanceUid(), "4.9");
    EXPECT_EQ(copy, s.ctx.settings.ImageStore + copied.instanceUid() + ".dcm");
    EXPECT_EQ(strip.lblImgInfo(3)->text(), "Hand links");
    EXPECT_FALSE(strip.chkSend(3)->isChecked());
    EXPECT_GT(strip.ImgPrev(3)->y(), strip.ImgPrev(2)->y());
}
