#pragma once

#include "DatabaseStation.h"

#include "database/StoredImageFiles.h"
#include "database/StoredImageRemoval.h"

#include <QDir>
#include <QFile>

namespace station::test {

// A station whose images have rows and files: the DICOM file and thumbnail
// in the image store, the raw file in RAW.
struct CleanupStation : DatabaseStation {
    QString store = appFolder() + QStringLiteral("/dcmImg/");
    StoredImageRemoval removal{*db, appFolder(), store};

    CleanupStation()
    {
        QDir().mkpath(store);
        QDir().mkpath(appFolder() + QStringLiteral("/RAW"));
    }

    StoredImageFiles files(const QString& uid) const { return StoredImageFiles(appFolder(), store, uid); }

    void addImage(const QString& uid, const QString& patientId, const QDateTime& studyDate, bool archived = false)
    {
        db->insertImage(image(uid, patientId, QStringLiteral("1.2.") + patientId.right(3).remove(QLatin1Char('-')),
                              studyDate));
        if (archived)
            db->markArchived(uid);
        const StoredImageFiles f = files(uid);
        for (const QString& path : {f.dicomFile(), f.thumbnail(), f.rawFile()}) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("image");
        }
    }

    // Which of the image's three files exist.
    QString filesOf(const QString& uid) const
    {
        const StoredImageFiles f = files(uid);
        return QString::fromLatin1("%1%2%3")
            .arg(QFile::exists(f.dicomFile()) ? "d" : "-", QFile::exists(f.thumbnail()) ? "j" : "-",
                 QFile::exists(f.rawFile()) ? "r" : "-");
    }
};

}  // namespace station::test
