#pragma once

#include "core/Logger.h"

#include <QString>
#include <QStringList>

namespace station {

// The folder layout under AppFolder and the file chores of start-up and exit
// that work on it.
class StationFolders {
public:
    explicit StationFolders(QString appFolder) : app_(std::move(appFolder)) {}

    const QString& appFolder() const { return app_; }
    QString exportFolder() const { return app_ + QStringLiteral("/Export"); }
    QString defaultImageStore() const { return app_ + QStringLiteral("/dcmImg"); }
    QString scanFolder() const { return app_ + QStringLiteral("/scans"); }
    QString scanFailedFolder() const { return app_ + QStringLiteral("/scans/failed"); }
    QString scanDebugFolder() const { return app_ + QStringLiteral("/scans/debug"); }
    QString processingFolder() const { return app_ + QStringLiteral("/processing"); }
    QString rawFolder() const { return app_ + QStringLiteral("/RAW"); }
    QString rawFailedFolder() const { return app_ + QStringLiteral("/RAW/failed"); }
    QString guiFolder() const { return app_ + QStringLiteral("/GUI"); }
    QString formsFolder() const { return app_ + QStringLiteral("/Forms"); }
    QString lutFolder() const { return app_ + QStringLiteral("/LUT"); }
    QString patientDatabase() const { return app_ + QStringLiteral("/local.mdb"); }
    QString patientDatabaseTemplate() const { return app_ + QStringLiteral("/defaultlocal.mdb"); }
    QString patientIdSeedFile() const { return app_ + QStringLiteral("/PatID.txt"); }

    // Start-up: "Export", "dcmImg", the image store (its last level only),
    // "scans", "scans/failed", "scans/debug", "processing", in this order.
    // Returns the folders that could not be created.
    QStringList createStartFolders(const QString& imageStore) const;
    QStringList createRawFolders() const;

    // Files left in the inbox by a run that stopped before importing them are
    // moved to "scans/failed" (one error-log line each) so that they are never
    // imported into the next study and never lost; markers of files already
    // handled (".done") are deleted, and whatever is not a regular file (a
    // link) is removed itself, never followed. Returns the moved names.
    QStringList moveInboxLeftovers(const Logger& logger, const QString& source) const;

    // Copies the template database when "local.mdb" is missing.
    bool ensurePatientDatabase() const;
    // Creates "PatID.txt" holding " 110 " when it is missing.
    bool ensurePatientIdSeed() const;

    // Exit: DICOM files in "Export" that the image store does not have yet
    // move into it. Returns the moved names.
    QStringList moveExportDicomsToImageStore(const QString& imageStore) const;
    // Deletes every file in a folder, read-only ones too, and links themselves
    // (never their targets, whose permissions are never touched); subfolders stay.
    static void emptyFolder(const QString& folder);

    // The shared move: the target is replaced only once the source is safely
    // in place, so an interrupted move never leaves neither file.
    static bool moveReplacing(const QString& source, const QString& target);
    // A free name in folder for fileName ("name", "name (2)", ...). The name
    // always fits the file system: a long base is shortened to make room.
    static QString freeName(const QString& folder, const QString& fileName);
    // Moves a file (a link is moved itself, never followed) into folder under
    // a free name for fileName, never replacing anything. Returns the new
    // path; throws StationError.
    static QString moveToFreeName(const QString& source, const QString& folder, const QString& fileName);
    // The longest file name the station creates, in bytes.
    static constexpr int MaxNameBytes = 255;

private:
    QString app_;
};

}  // namespace station
