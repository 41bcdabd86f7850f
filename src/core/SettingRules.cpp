/*
 * Stateless checks on entered text. makeWritableFolder is the only one that touches the disk: it
 * creates folders and removes what it created when the folder fails.
 */
#include "core/SettingRules.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace station {

namespace {
// Empty text, signs and blanks all fail, so " 80" and "+80" are not numbers.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
}  // namespace

bool SettingRules::isNumberIn(const QString& text, int minimum, int maximum)
{
    // Long runs of digits would overflow the conversion; no setting needs them.
    if (!allDigits(text) || text.size() > 9)
        return false;
    // Nine digits are at most 999999999, which fits in int. Leading zeros pass, so "0080" reads as
    // 80.
    const int value = text.toInt();
    return value >= minimum && value <= maximum;
}

bool SettingRules::isPort(const QString& text) { return isNumberIn(text, 1, 65535); }

bool SettingRules::isAeTitle(const QString& text)
{
    if (text.size() > 16 || text.trimmed().isEmpty())
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

bool SettingRules::makeWritableFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty() || QDir::isRelativePath(folder))
        return false;
    // The first level that does not exist yet is where a refusal cleans up.
    QString firstCreated;
    QDir probe(QDir::cleanPath(folder));
    QString level = probe.absolutePath();
    // For /data/a/b with only /data present, firstCreated ends as /data/a. At the root, up equals
    // level and the walk stops.
    while (!QFileInfo::exists(level)) {
        firstCreated = level;
        const QString up = QFileInfo(level).absolutePath();
        if (up == level)
            break;
        level = up;
    }
    if (!QDir().mkpath(probe.absolutePath())) {
        if (!firstCreated.isEmpty())
            QDir(firstCreated).removeRecursively();
        return false;
    }
    bool writable = false;
    if (QFileInfo(probe.absolutePath()).isDir()) {
        QTemporaryFile file(probe.filePath(QStringLiteral(".write-check-XXXXXX")));
        // The temporary file is removed when it goes out of scope, so a passing folder keeps no
        // trace of the check.
        writable = file.open() && file.write("x", 1) == 1 && file.flush();
    }
    if (!writable && !firstCreated.isEmpty())
        QDir(firstCreated).removeRecursively();
    return writable;
}

}  // namespace station
