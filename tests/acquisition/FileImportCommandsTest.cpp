/*
 * Tests FileImportCommands, which ask for files through a replaceable chooseFiles function,
 * announce progress through statusText, and pass pictures to InboxFileCopy and DICOM files to
 * DicomDatabaseImport. CommandStation builds these collaborators over a PipelineStation. Its
 * chooseFiles records each filter it is asked for and returns chosen, so an empty chosen list acts
 * as a cancelled dialog. Failures must reach both RecordingReporter and the error log. The wait
 * cursor must be gone after a picture copy, but must stay set until the asynchronous DICOM import
 * finishes.
 */
#include "PipelineStation.h"
#include "support/images/TestImages.h"
#include "acquisition/widgets/FileImportCommands.h"
#include "dicom_toolkit/DicomTags.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Collects every critical-error text instead of showing it, so tests can count and inspect the
// messages.
struct RecordingReporter : ErrorReporter {
    QStringList shown;
    void showCriticalError(const QString& text) override { shown << text; }
};

void writeText(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

struct CommandStation : test::PipelineStation {
    QWidget owner;
    // Member order matters: inboxCopy, database and reporter are constructed before commands,
    // which is built with references to them.
    InboxFileCopy inboxCopy{ctx.logger, ctx.folders.scanFolder()};
    DicomDatabaseImport database{ctx.settings, ctx.logger, *patients, *images};
    RecordingReporter reporter;
    FileImportCommands commands{inboxCopy, database, ctx.logger, reporter, &owner};
    QTemporaryDir picked;
    QStringList chosen;
    QStringList askedFilters;
    QStringList status;

    CommandStation()
    {
        // The second argument is ignored; only the filter is recorded.
        commands.chooseFiles = [this](const QString& filter, const QString&) {
            askedFilters << filter;
            return chosen;
        };
        // Appends every status text in the order it was emitted.
        QObject::connect(&commands, &FileImportCommands::statusText, [this](const QString& t) { status << t; });
    }
    QString errorLog() const
    {
        QFile file(ctx.logger.errorLogPath());
        // Returns an empty string when no error log has been written.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

}  // namespace

TEST(FileImportCommands, DialogFiltersKeepTheirEntriesInTheFormADialogTakes)
{
    // Entries are separated by ";;", and the first entry lists every supported extension together.
    EXPECT_EQ(FileImportCommands::dialogFilter(FileImportCommands::OpenImageFilter),
              "All supported formats (*.jpg *.jpeg *.tif *.tiff *.bmp *.dcm);;JPEG (*.jpg *.jpeg);;TIFF (*.tif *.tiff);;"
              "Windows Bitmap (*.bmp);;Dicom (*.dcm)");
    EXPECT_EQ(FileImportCommands::dialogFilter(FileImportCommands::ImportDicomFilter), "DICOM Image (*.dcm);;All Files (*.*)");
}

TEST(FileImportCommands, PicturesGoIntoTheInboxAndAFailureIsShownAndLogged)
{
    CommandStation s;
    writeText(s.picked.filePath("a.tif"), "a");
    writeText(s.picked.filePath("b.tif"), "b");
    // The middle path does not exist, so it sits between two files that do.
    s.chosen = {s.picked.filePath("a.tif"), s.picked.filePath("gone.tif"), s.picked.filePath("b.tif")};

    s.commands.OpenImage();
    EXPECT_EQ(s.askedFilters, QStringList{FileImportCommands::OpenImageFilter});
    EXPECT_EQ(s.status, QStringList{"Loading Image(s) please wait ..."});
    // The first file arrived before the missing one stopped the copy.
    ASSERT_EQ(s.inbox().size(), 1);
    EXPECT_TRUE(s.inbox().first().startsWith("1"));
    ASSERT_EQ(s.reporter.shown.size(), 1);
    EXPECT_TRUE(s.reporter.shown.first().startsWith("Error #53: "));
    EXPECT_TRUE(s.errorLog().contains("MainForm_OpenImage"));
    // The override cursor must be removed even though the copy failed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The hidden "Open ...": own names, the files that arrived counted.
    QDir(s.ctx.folders.scanFolder()).removeRecursively();
    s.status.clear();
    // Copying under own names skips the missing file and carries on, so a.tif and b.tif both
    // arrive and the status reports a count of 2.
    s.commands.openFilesUnderOwnNames();
    EXPECT_EQ(s.askedFilters.last(), FileImportCommands::OpenFilesFilter);
    EXPECT_EQ(s.inbox(), QStringList({"a.tif", "b.tif"}));
    EXPECT_EQ(s.status, QStringList({"Loading Image(s) please wait ...", "2 Image(s) loaded."}));
    // The missing file is reported a second time, by this command.
    ASSERT_EQ(s.reporter.shown.size(), 2);
    EXPECT_TRUE(s.errorLog().contains("MainForm mnuFileOpen"));

    // Cancelled dialog: nothing happens.
    s.chosen.clear();
    s.status.clear();
    // With nothing chosen, both commands return before emitting any status text.
    s.commands.OpenImage();
    s.commands.openFilesUnderOwnNames();
    EXPECT_TRUE(s.status.isEmpty());
}

TEST(FileImportCommands, DicomFilesGoIntoTheDatabaseWithTheWaitCursorUntilTheLastOne)
{
    CommandStation s;
    // Three 8×8 images of one patient, with grey levels 40, 80 and 120 and distinct instance UIDs
    // 1 to 3.
    for (int i = 1; i <= 3; ++i) {
        ToolkitImage image = test::flatGreyImage(8, 8, 40 * i, 8);
        image.setAttribute(tag::SOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
        image.setInstanceUid(QStringLiteral("1.2.826.0.1.3680043.12.%1").arg(i));
        image.setAttribute(tag::PatientName, "Doe^John");
        image.setAttribute(tag::PatientID, "P1");
        image.writeDicom(s.picked.filePath(QStringLiteral("%1.dcm").arg(i)));
        s.chosen << s.picked.filePath(QStringLiteral("%1.dcm").arg(i));
    }
    QSignalSpy finished(&s.database, &DicomDatabaseImport::importFinished);
    s.commands.importDicomFiles();
    EXPECT_EQ(s.askedFilters, QStringList{FileImportCommands::ImportDicomFilter});
    EXPECT_EQ(s.status, QStringList{"Importing Image(s) please wait ..."});
    EXPECT_TRUE(s.commands.selection().multiSelect);
    // The import is still running when importDicomFiles returns, so the wait cursor must be set at
    // this point.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The cursor is restored only after importFinished, and by then all three files are stored.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(s.stored().size(), 3);
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_TRUE(s.reporter.shown.isEmpty());
}
