/*
 * Each command runs the same sequence: choose() asks chooseFiles for paths, keeps them as the
 * selection and remembers their folder as the next dialog's start. The command then sets the
 * status text and the wait cursor and hands the selection to the inbox copy or the database
 * import, with failures going to reporter_ through the guard. waiting_ makes sure the override
 * cursor is set and restored only once each. For a database import of several files, the cursor
 * returns when importFinished arrives.
 */
#include "acquisition/widgets/FileImportCommands.h"

#include "core/ErrorGuard.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

namespace station {

QString FileImportCommands::dialogFilter(const QString& filter)
{
    // Matches a parenthesised group at the very end of the description, with the spaces around it,
    // so the patterns are not shown twice.
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs; a last part without its pattern partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(ownPatterns);
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << description + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

FileImportCommands::FileImportCommands(InboxFileCopy& inbox, DicomDatabaseImport& database, const Logger& logger,
                                       ErrorReporter& reporter, QWidget* owner)
    : QObject(owner), inbox_(inbox), database_(database), logger_(logger), reporter_(reporter), owner_(owner)
{
    // The default chooser. owner_ is a QPointer, so a deleted owner gives the dialog no parent.
    chooseFiles = [this](const QString& filter, const QString& folder) {
        return QFileDialog::getOpenFileNames(owner_, QString(), folder, dialogFilter(filter));
    };
    // A database import of several files ends from the event loop; its finish clears the cursor
    // left on by importDicomFiles.
    connect(&database_, &DicomDatabaseImport::importFinished, this, [this] { setWaitCursor(false); });
}

bool FileImportCommands::choose(const QString& filter)
{
    // An empty std::function counts as a cancel.
    const QStringList paths = chooseFiles ? chooseFiles(filter, folder_) : QStringList();
    if (paths.isEmpty())
        return false;
    selection_ = FileSelection::fromPaths(paths);
    folder_ = selection_.folder;
    return true;
}

void FileImportCommands::setWaitCursor(bool waiting)
{
    // Qt stacks override cursors, so a second set without a restore would leave the wait cursor
    // up.
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void FileImportCommands::OpenImage(const QString& path)
{
    ErrorGuard guard(logger_, QStringLiteral("MainForm_OpenImage"));
    // An empty path asks for files; cancelling returns before any status text or cursor change.
    if (path.isEmpty()) {
        if (!choose(OpenImageFilter))
            return;
    } else {
        selection_ = FileSelection::fromPaths({path});
    }
    selection_.multiSelect = false;
    emit statusText(QStringLiteral("Loading Image(s) please wait ..."));
    setWaitCursor(true);
    // A multiple selection gets numbered inbox names whatever the flag says.
    FileSelection copied = selection_;
    // Example: two or more chosen files get copied.multiSelect true, while selection_ keeps false.
    copied.multiSelect = selection_.count() >= 2;
    guard.report(reporter_, [&] { inbox_.OpenImage(copied); });
    setWaitCursor(false);
}

void FileImportCommands::openFilesUnderOwnNames()
{
    ErrorGuard guard(logger_, QStringLiteral("MainForm mnuFileOpen"));
    if (!choose(OpenFilesFilter))
        return;
    emit statusText(QStringLiteral("Loading Image(s) please wait ..."));
    setWaitCursor(true);
    // The files that arrived are counted, not the ones asked for; the ones
    // that could not be copied are in the log and named in the box.
    const int copied = inbox_.copyUnderOwnNames(selection_);
    emit statusText(QString::number(copied) + QStringLiteral(" Image(s) loaded."));
    // Example: five chosen, three copied gives "2 of 5 files could not be copied", thrown inside
    // report so it is logged and shown like any other failure.
    if (copied < selection_.count())
        guard.report(reporter_, [&] {
            throw StationError(StationError::PathFileAccessError,
                               QStringLiteral("Path/File access error: %1 of %2 files could not be copied into the scan folder")
                                   .arg(selection_.count() - copied)
                                   .arg(selection_.count()));
        });
    setWaitCursor(false);
}

void FileImportCommands::importDicomFiles()
{
    ErrorGuard guard(logger_, QStringLiteral("MainForm mnuFileOpen"));
    // While an import is still running, no dialog opens and nothing starts.
    if (database_.running() || !choose(ImportDicomFilter))
        return;
    emit statusText(QStringLiteral("Importing Image(s) please wait ..."));
    setWaitCursor(true);
    guard.report(reporter_, [&] { database_.ImportDicomToDatabase(selection_); });
    // Several files import from the event loop; the cursor returns when the
    // last one is done.
    if (!database_.running())
        setWaitCursor(false);
}

}  // namespace station
