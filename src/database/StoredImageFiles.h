#pragma once

#include <QString>
#include <QStringList>

namespace station {

// The files of one stored image: the DICOM file ImageStore + UID + ".dcm",
// its thumbnail picture + ".jpg", and the detector's raw file
// AppFolder/RAW/ + UID + ".raw". The UID comes from the database and so from
// outside: a UID that cannot name a file inside its folder names no files.
class StoredImageFiles {
public:
    StoredImageFiles(const QString& appFolder, const QString& imageStore, const QString& instanceUid);

    bool hasValidUid() const { return !dicomFile_.isEmpty(); }
    const QString& dicomFile() const { return dicomFile_; }
    const QString& thumbnail() const { return thumbnail_; }
    const QString& rawFile() const { return rawFile_; }

    // The DICOM file or its thumbnail is read-only (no one may write it): the
    // user protected the image, and a clean-up keeps it.
    bool isProtected() const;

    // Deletes a file (a link itself, never what it points to). True when the
    // file is gone afterwards; a missing file is gone.
    static bool remove(const QString& path);
    // No write permission for anyone; false for a missing file or a link.
    static bool isReadOnly(const QString& path);

private:
    QString dicomFile_;
    QString thumbnail_;
    QString rawFile_;
};

}  // namespace station
