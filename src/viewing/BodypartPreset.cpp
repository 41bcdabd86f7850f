#include "viewing/BodypartPreset.h"

#include "core/StationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace station {

namespace {
const QString kSource = QStringLiteral("MainForm GetWindowOffset");

bool toInt(const QString& text, qint32* out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *out = v;
    return ok;
}

void logBad(const Logger& logger, int line, const QString& text)
{
    logger.logError(StationError::TypeMismatch,
                    QStringLiteral("Type mismatch in line %1: \"%2\"").arg(line).arg(text), kSource);
}
}  // namespace

QString BodypartPreset::presetPath(const QString& appFolder, const QString& bodypart)
{
    return appFolder + QStringLiteral("/LUT/") + bodypart + QStringLiteral("/defaultwl.ini");
}

BodypartPreset BodypartPreset::GetWindowOffset(const QString& appFolder, const QString& bodypart, const Logger& logger)
{
    BodypartPreset preset;
    // No body part means no lookup: all fields stay 0 and Bodypart stays empty.
    if (bodypart.isEmpty())
        return preset;
    QFile file(presetPath(appFolder, bodypart));
    if (!file.exists())
        return preset;
    // Bodypart is set only once the file is known to exist, so a missing file leaves it empty.
    preset.Bodypart = bodypart;
    if (!file.open(QIODevice::ReadOnly)) {
        logger.logError(StationError::PermissionDenied, QStringLiteral("Permission denied: ") + file.fileName(), kSource);
        return preset;
    }
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Example: "1|2\n3|4\n" splits into three entries, the last empty; removing it leaves two
    // lines.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();  // the line break ends the last line, it starts none

    // Only the first seven lines are looked at; a shorter file leaves the remaining fields 0, and
    // later lines are ignored.
    for (int n = 1; n <= 7 && n <= lines.size(); ++n) {
        const QString& line = lines[n - 1];
        switch (n) {
        case 1: {
            // Non-numeric offsets simply count as 0.
            const QStringList parts = line.split(QLatin1Char('|'));
            // A line without a bar is logged, yet its single part is still read as the width
            // offset.
            if (parts.size() < 2)
                logBad(logger, n, line);
            if (!parts.isEmpty() && !toInt(parts[0], &preset.WidthOffset))
                preset.WidthOffset = 0;
            if (parts.size() >= 2 && !toInt(parts[1], &preset.LevelOffset))
                preset.LevelOffset = 0;
            break;
        }
        case 2: {
            const QStringList parts = line.split(QLatin1Char('|'));
            // Each half is checked and logged separately, so a line with a bad second number logs
            // once and keeps its first.
            if (parts.isEmpty() || !toInt(parts[0], &preset.EdgeEnhancement))
                logBad(logger, n, line);
            if (parts.size() < 2 || !toInt(parts[1], &preset.EdgeLength))
                logBad(logger, n, line);
            break;
        }
        case 5:
            if (!toInt(line, &preset.Rotation))
                logBad(logger, n, line);
            break;
        case 6:
            if (!toInt(line, &preset.Flip))
                logBad(logger, n, line);
            break;
        case 7:
            if (!toInt(line, &preset.AutoFilter))
                logBad(logger, n, line);
            break;
        default:
            break;
        }
    }
    return preset;
}

bool BodypartPreset::write(const QString& appFolder, const BodypartPreset& p, int rotationValue, int flipValue)
{
    const QString path = presetPath(appFolder, p.Bodypart);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the preset only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("%1 | %2\r\n%3 | %4\r\n %5 \r\n %6 \r\n %7 \r\n %8 \r\n %9 \r\n")
                             .arg(p.WidthOffset)
                             .arg(p.LevelOffset)
                             .arg(p.EdgeEnhancement)
                             .arg(p.EdgeLength)
                             .arg(rotationValue)
                             .arg(flipValue)
                             .arg(p.Rotation)
                             .arg(p.Flip)
                             .arg(p.AutoFilter);
    file.write(text.toUtf8());
    return file.commit();
}

}  // namespace station
