/*
 * Reads the enhancement's "key = value" parameter files into EnhancementSettings and maps a
 * strength number to its file names. load reads the station-wide file and then the body part's
 * file into one settings object, so later lines and the second file overwrite earlier values. It
 * passes the same kernel and gains flags to both reads, so those two keys must appear in at least
 * one of the files. Every parse error goes through malformed, which throws with the file path and
 * the 1-based line number.
 */
#include "enhancement/EnhancementParameters.h"

#include "core/StationError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace station {

namespace {

// Never returns, so a caller needs no value after a failed check.
[[noreturn]] void malformed(const QString& path, int line, const QString& what)
{
    throw StationError(StationError::TypeMismatch, QStringLiteral("%1, line %2: %3").arg(path).arg(line).arg(what));
}

// Parses one value and checks it against its inclusive range; the negated test also rejects NaN,
// since every comparison with NaN is false. Example: "0.08" for limit passes 0 .. 1, while "1.5"
// throws naming the key and the range.
double number(const QString& path, int line, const QString& key, const QString& text, double low, double high)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value >= low && value <= high))
        malformed(path, line, QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"")
                                  .arg(key).arg(low).arg(high).arg(text.trimmed()));
    return value;
}

}  // namespace

QString EnhancementParameters::parameterFileName(int strength)
{
    // Any value other than Soft or Medium, including out-of-range ones, falls through to the
    // strong file.
    switch (strength) {
    case Soft:
        return QStringLiteral("enhancement_weak.par");
    case Medium:
        return QStringLiteral("enhancement_medium.par");
    default:
        return QStringLiteral("enhancement_strong.par");
    }
}

QString EnhancementParameters::globalFileName(int strength)
{
    return strengthName(strength) + QStringLiteral(".gop");
}

QString EnhancementParameters::strengthName(int strength)
{
    switch (strength) {
    case Soft:
        return QStringLiteral("soft");
    case Medium:
        return QStringLiteral("medium");
    default:
        return QStringLiteral("strong");
    }
}

void EnhancementParameters::readInto(const QString& path, EnhancementSettings& settings, bool* kernelSeen,
                                     bool* gainsSeen)
{
    QFile file(path);
    if (!file.exists())
        throw StationError(StationError::FileNotFound, QStringLiteral("Parameter file not found: ") + path);
    // Parameter files are a few lines; anything large is not one, and a pipe would block the read.
    if (!QFileInfo(path).isFile() || file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Parameter file not readable: ") + path);
    // Split on LF only; a CR left by CR LF line ends is removed by the trim below.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // The comment is cut before looking for "=", so "kernel = 16 # px" yields the value "16",
        // and a line holding only a comment becomes empty and is skipped.
        const qsizetype comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            malformed(path, n + 1, QStringLiteral("\"key = value\" expected, not \"%1\"").arg(line));
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("kernel")) {
            // The range check is done on the double and the value is then truncated: "16.9" gives
            // 16.
            settings.kernel = int(number(path, n + 1, key, value, 1, EnhancementSettings::MaxKernel));
            if (kernelSeen)
                *kernelSeen = true;
        } else if (key == QLatin1String("gains")) {
            const QStringList parts = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (parts.isEmpty() || parts.size() > 12)
                malformed(path, n + 1, QStringLiteral("gains needs 1 to 12 values"));
            // Gains replace the earlier list entirely rather than merging, so a body part's "gains
            // = 1.2" leaves one gain even if the station-wide file gave four.
            settings.gains.clear();
            for (const QString& part : parts)
                settings.gains.push_back(number(path, n + 1, key, part, 0, 10));
            if (gainsSeen)
                *gainsSeen = true;
        } else if (key == QLatin1String("residual")) {
            settings.residual = number(path, n + 1, key, value, 0, 4);
        } else if (key == QLatin1String("noise")) {
            settings.noise = number(path, n + 1, key, value, 0, 100);
        } else if (key == QLatin1String("limit")) {
            settings.limit = number(path, n + 1, key, value, 0, 1);
        } else {
            // Unknown keys are errors, not ignored, so a misspelled key surfaces instead of
            // quietly keeping a default.
            malformed(path, n + 1, QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }
}

EnhancementSettings EnhancementParameters::load(const QString& parameterFile, const QString& globalFile)
{
    EnhancementSettings settings;
    // Both reads share these flags, so a kernel given only in the station-wide file still counts.
    // Example: global file has the kernel and the part file has the gains, which is accepted; if
    // neither gives gains it throws, even though settings already holds a default gain list.
    bool kernel = false;
    bool gains = false;
    if (!globalFile.isEmpty())
        readInto(globalFile, settings, &kernel, &gains);
    readInto(parameterFile, settings, &kernel, &gains);
    if (!kernel || !gains)
        throw StationError(StationError::TypeMismatch,
                           QStringLiteral("%1: kernel and gains must be given").arg(parameterFile));
    return settings;
}

}  // namespace station
