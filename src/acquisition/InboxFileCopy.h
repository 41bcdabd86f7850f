#pragma once

#include "acquisition/FileSelection.h"
#include "core/Logger.h"

#include <QString>

namespace station {

// Files the user picks go into the inbox as copies; the watcher then turns
// pictures into images of the current study and DICOM files into imported
// ones. A copy is written under a name the watcher ignores and renamed when
// complete, replacing a file of its name that waits in the inbox.
class InboxFileCopy {
public:
    InboxFileCopy(const Logger& logger, QString scanFolder) : logger_(logger), scanFolder_(std::move(scanFolder)) {}

    // The inbox name of file `index` (from 1) of a multiple selection: the
    // index, a new UID and the extension in upper case (the whole name when
    // it has no "."), so that equal names of different selections never meet.
    static QString inboxName(int index, const QString& fileName);

    // One file under its own name, several under their inbox names. Stops at
    // the first file that cannot be copied (StationError); the ones before
    // stay in the inbox.
    void OpenImage(const FileSelection& selection) const;
    // Every file under its own name; a file that cannot be copied is logged
    // under "MainForm DisplayImage" and the next one is copied. The number of
    // files copied.
    int copyUnderOwnNames(const FileSelection& selection) const;

    // Copies source into the inbox as name, replacing. Throws StationError.
    QString copy(const QString& source, const QString& name) const;

private:
    const Logger& logger_;
    QString scanFolder_;
};

}  // namespace station
