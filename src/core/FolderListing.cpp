/*
 * Lists, inspects, removes and renames folder entries by their raw byte names, so names that are
 * not valid UTF-8 can still be handled. describe() fills an Entry from fstatat without following
 * links, read() gathers every entry sorted by bytes, and remove() and rename() work from an
 * Entry's encodedName rather than its display name.
 */
#include "core/FolderListing.h"

#include "core/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace station {

namespace {

bool isText(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // Decoding and re-encoding must give the same bytes back, so any sequence the decoder would
    // alter counts as not text.
    return !decoder.hasError() && text.toUtf8() == bytes;
}

FolderListing::Entry describe(int folderFd, const QByteArray& encodedName)
{
    FolderListing::Entry e;
    e.encodedName = encodedName;
    e.nameIsText = isText(encodedName);
    e.name = e.nameIsText ? QString::fromUtf8(encodedName) : FolderListing::textName(encodedName);
    struct stat info {};
    // Links are not followed, so a symbolic link is reported as Other; an entry that vanished or
    // cannot be inspected gets an empty name, which read() skips.
    if (::fstatat(folderFd, encodedName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        e.name.clear();
        return e;
    }
    e.kind = S_ISREG(info.st_mode)   ? FolderListing::Kind::RegularFile
             : S_ISDIR(info.st_mode) ? FolderListing::Kind::Folder
                                     : FolderListing::Kind::Other;
    e.size = qint64(info.st_size);
    // E.g. 5 s and 250,000,000 ns give 5,250 ms.
    e.modified = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
    return e;
}

}  // namespace

QString FolderListing::textName(const QByteArray& encodedName)
{
    QString text;
    QByteArray rest = encodedName;
    while (!rest.isEmpty()) {
        // The longest valid prefix is kept; the byte after it is replaced.
        qsizetype good = rest.size();
        // E.g. bytes a, FF, b: the prefix shrinks to a, the FF byte becomes _, and b is read next,
        // giving a_b.
        while (good > 0 && !isText(rest.left(good)))
            --good;
        text += QString::fromUtf8(rest.left(good));
        if (good < rest.size())
            text += QLatin1Char('_');
        rest = rest.mid(good + 1);
    }
    return text;
}

QList<FolderListing::Entry> FolderListing::read(const QString& folder)
{
    QList<Entry> entries;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    // A duplicate is handed to fdopendir, which owns it and closes it in closedir, while fd stays
    // open for fstatat.
    const int listFd = ::dup(fd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(fd);
        return entries;
    }
    while (const dirent* d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name == "." || name == "..")
            continue;
        Entry e = describe(fd, name);
        if (!e.name.isEmpty())
            entries.append(e);
    }
    ::closedir(dir);
    ::close(fd);
    // Sorting by raw bytes gives the same order whatever the locale.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.encodedName < b.encodedName; });
    return entries;
}

FolderListing::Entry FolderListing::entry(const QString& folder, const QString& name)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    Entry e = describe(fd, QFile::encodeName(name));
    ::close(fd);
    return e;
}

bool FolderListing::remove(const QString& folder, const Entry& entry)
{
    // Folders are never removed; for anything else unlink removes the entry itself, a link rather
    // than its target.
    if (entry.kind == Kind::Folder)
        return false;
    const QByteArray path = QFile::encodeName(folder) + '/' + entry.encodedName;
    return ::unlink(path.constData()) == 0;
}

void FolderListing::rename(const QString& folder, const Entry& entry, const QString& newName)
{
    const QByteArray from = QFile::encodeName(folder) + '/' + entry.encodedName;
    const QByteArray to = QFile::encodeName(folder) + '/' + QFile::encodeName(newName);
    // The new name must be free; a taken name throws FileAlreadyExists through AtomicFile::fail.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        AtomicFile::fail(errno, QStringLiteral("rename"), folder + QLatin1Char('/') + newName);
}

}  // namespace station
