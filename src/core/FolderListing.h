#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace station {

// What a folder holds, each entry looked at itself (lstat): a link is a link,
// never what it points to. Names come as the bytes on disk too, so that a
// name that is not valid UTF-8 can still be acted on.
class FolderListing {
public:
    enum class Kind { RegularFile, Folder, Other };

    struct Entry {
        QString name;             // decoded; lossy when nameIsText is false
        QByteArray encodedName;   // as on disk
        Kind kind = Kind::Other;  // Other: link, FIFO, socket, device
        bool nameIsText = true;   // the name is valid UTF-8 (decodes and encodes back unchanged)
        qint64 size = 0;
        QDateTime modified;
    };

    // Entries in name order, "." and ".." left out; empty when the folder
    // cannot be read.
    static QList<Entry> read(const QString& folder);
    // The entry of that name as it is now; kind Other with an empty name when
    // there is none.
    static Entry entry(const QString& folder, const QString& name);
    // Removes the entry itself (a link, not its target); folders are left.
    static bool remove(const QString& folder, const Entry& entry);
    // Renames an entry whose name is not text to newName in the same folder,
    // never replacing. Throws StationError.
    static void rename(const QString& folder, const Entry& entry, const QString& newName);
    // A name that is valid UTF-8, made from one that is not: every byte that
    // is no part of a valid sequence becomes "_".
    static QString textName(const QByteArray& encodedName);
};

}  // namespace station
