/*
 * Reads and edits INI text by loading the whole file as lines on every call. forEachKey walks the
 * keys of the matching section, and find, read, contains and keys build on it. write and
 * removeSection edit the line list in memory and hand it to writeLines, which replaces the file in
 * one commit.
 */
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace station {

namespace {
// Takes a trimmed line; "[ Main ]" gives the name "Main" and "[]" gives an empty name.
bool isSectionLine(const QString& trimmed, QString* name)
{
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        if (name)
            *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
        return true;
    }
    return false;
}

bool splitKey(const QString& line, QString* key, QString* value)
{
    // Splits at the first "=", so "a = b=c" yields key "a" and value "b=c"; a line without "=" is
    // no key.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    // A value in double quotes is given without them, as the classic readers do.
    if (value->size() >= 2 && value->startsWith(QLatin1Char('"')) && value->endsWith(QLatin1Char('"')))
        *value = value->mid(1, value->size() - 2);
    return true;
}
}  // namespace

QStringList IniFile::readLines() const
{
    QFile file(path_);
    // A file that cannot be opened reads as no lines, so every lookup finds nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

void IniFile::forEachKey(const QString& section, const std::function<bool(const QString&, const QString&)>& visit) const
{
    bool inSection = false;
    for (const QString& raw : readLines()) {
        const QString line = raw.trimmed();
        QString name;
        if (isSectionLine(line, &name)) {
            // Each header resets inSection, so every block of that name is visited, and keys
            // before the first header are never visited.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && !line.startsWith(QLatin1Char(';')) && splitKey(line, &k, &v) && !visit(k, v))
            return;
    }
}

bool IniFile::find(const QString& section, const QString& key, QString* value) const
{
    bool found = false;
    // Stops at the first match, so a key repeated in the section yields its first value.
    forEachKey(section, [&](const QString& k, const QString& v) {
        if (k.compare(key, Qt::CaseInsensitive) != 0)
            return true;
        *value = v;
        found = true;
        return false;
    });
    return found;
}

QString IniFile::read(const QString& section, const QString& key, const QString& defaultValue,
                      int bufferSize) const
{
    QString value;
    if (!find(section, key, &value))
        value = defaultValue;
    // With the default 256 a value is cut to 255 characters; a bufferSize of zero or less disables
    // the cut.
    if (bufferSize > 0 && value.size() > bufferSize - 1)
        value.truncate(bufferSize - 1);
    return value;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    QString value;
    return find(section, key, &value);
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    forEachKey(section, [&](const QString& k, const QString&) {
        result << k;
        return true;
    });
    return result;
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) const
{
    QStringList lines = readLines();
    // Trailing blank lines are dropped so that appends and the final newline do not pile them up.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();

    qsizetype sectionStart = -1;
    qsizetype sectionEnd = lines.size();
    bool done = false;
    // Only the first block of the section is searched; the scan stops at the next header and
    // leaves sectionEnd there.
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString line = lines[i].trimmed();
        QString name;
        if (isSectionLine(line, &name)) {
            if (sectionStart >= 0) {
                sectionEnd = i;
                break;
            }
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
            continue;
        }
        QString k, v;
        if (sectionStart >= 0 && splitKey(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            // The line is rebuilt from the trimmed key as spelled in the file plus the new value,
            // so the old spacing and quotes are lost.
            lines[i] = k + QLatin1Char('=') + value;
            done = true;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            if (!lines.isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']');
            lines << key + QLatin1Char('=') + value;
        } else {
            // Insert after the last non-blank line of the section.
            qsizetype at = sectionEnd;
            // For "[A]", "x=1", "", "[B]", sectionEnd is 3 and at steps back to 2, so the new key
            // lands right after x=1.
            while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, key + QLatin1Char('=') + value);
        }
    }

    return writeLines(lines);
}

bool IniFile::removeSection(const QString& section) const
{
    const QStringList lines = readLines();
    QStringList kept;
    bool inSection = false;
    bool removed = false;
    for (const QString& raw : lines) {
        QString name;
        // Every block of that name is dropped, including its header and blank lines, until a
        // header of another name.
        if (isSectionLine(raw.trimmed(), &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            removed = removed || inSection;
        }
        if (!inSection)
            kept << raw;
    }
    if (!removed)
        return true;
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    return writeLines(kept);
}

bool IniFile::writeLines(QStringList lines) const
{
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());
    // QSaveFile writes to a temporary file and renames it over the target on commit, so readers
    // see old or new content, never a mix.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Lines are joined with LF and end with one, whatever line ends the file had before.
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

}  // namespace station
