/*
 * Reads a regedit export line by line, keeping the current key, and stores each quoted string
 * value found under this application's settings key, filed under its section name. runOnce gates
 * that import with a marker file.
 */
#include "core/RegistryImport.h"

#include <QFile>
#include <QRegularExpression>

namespace station {

int RegistryImport::importFile(const QString& regFile, const SettingsStore& store)
{
    QFile file(regFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray raw = file.readAll();
    // regedit writes UTF-16 with a byte-order mark; older files are ANSI.
    QString text = raw.startsWith("\xff\xfe") ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2),
                                                                  (raw.size() - 2) / 2)
                                              : QString::fromUtf8(raw);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    static const QRegularExpression keyLine(QStringLiteral("^\\[(.*)\\]$"));
    static const QRegularExpression valueLine(QStringLiteral("^\"((?:[^\"\\\\]|\\\\.)*)\"=\"((?:[^\"\\\\]|\\\\.)*)\"$"));
    const QString prefix = QStringLiteral("\\VB and VBA Program Settings\\") + QString::fromLatin1(SettingsStore::ApplicationName)
                           + QLatin1Char('\\');
    QString section;
    int imported = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (auto m = keyLine.match(line); m.hasMatch()) {
            const QString key = m.captured(1);
            const qsizetype at = key.indexOf(prefix, 0, Qt::CaseInsensitive);
            // For "[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application
            // name>\Image]" the section becomes "Image". Any key without the prefix clears it, so
            // its values are skipped until the next matching key.
            section = at >= 0 ? key.mid(at + prefix.size()) : QString();
            if (section.contains(QLatin1Char('\\')))
                section.clear();  // deeper keys belong to other stores
            continue;
        }
        if (section.isEmpty())
            continue;
        // Only "name"="text" lines match. Lines with dword: or hex: values, @= defaults, blank
        // lines and comments fall through without being counted.
        if (auto m = valueLine.match(line); m.hasMatch()) {
            auto unescape = [](QString s) {
                // Escaped quotes and backslashes are undone, so C:\\img in the file is stored as
                // C:\img.
                s.replace(QStringLiteral("\\\""), QStringLiteral("\""));
                s.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                return s;
            };
            store.setText(section, unescape(m.captured(1)), unescape(m.captured(2)));
            ++imported;
        }
    }
    return imported;
}

bool RegistryImport::runOnce(const QString& appFolder, const SettingsStore& store)
{
    const QString done = appFolder + QStringLiteral("/tiff.DONE");
    const QString reg = appFolder + QStringLiteral("/tiff.reg");
    if (QFile::exists(done) || !QFile::exists(reg))
        return false;
    // An import of 0 values still counts as done. Only an unreadable file leaves the marker
    // unwritten, so the next start tries again.
    if (importFile(reg, store) < 0)
        return false;
    // The marker is a copy of the imported file itself.
    QFile::remove(done);
    return QFile::copy(reg, done);
}

}  // namespace station
