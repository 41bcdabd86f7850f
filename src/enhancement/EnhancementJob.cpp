/*
 * Reads and writes a plain-text job file of five or six lines: input path, output path, width,
 * height, a parameter path and an optional attribute source. read() checks the file before and
 * after parsing and throws a StationError for each problem. parameterFile() and globalFile()
 * interpret the fifth line, which may name a .par file or a .gop file inside a folder ending in
 * .par.
 */
#include "enhancement/EnhancementJob.h"

#include "core/StationError.h"
#include "core/UidPath.h"
#include "rendering/ToolkitPixels.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace station {

namespace {

// Upper bound for width and height, shared with the pixel code.
constexpr int kMaxSide = ToolkitPixels::MaxSide;

[[noreturn]] void malformed(const QString& path, const QString& what)
{
    throw StationError(StationError::TypeMismatch, QStringLiteral("Job file %1: %2").arg(path, what));
}

bool endsWithPar(const QString& path) { return path.endsWith(QStringLiteral(".par"), Qt::CaseInsensitive); }

}  // namespace

QString EnhancementJob::numberText(int value)
{
    // Non-negative numbers get a leading space: 512 is written as " 512", and -3 as "-3".
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QByteArray EnhancementJob::text() const
{
    // The attribute source line is written only when set, so a job has five or six lines, each
    // ended by CR LF, encoded as UTF-8.
    QStringList lines{inputPath, outputPath, numberText(width), numberText(height), parameterPath};
    if (!attributeSource.isEmpty())
        lines << attributeSource;
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out.toUtf8();
}

void EnhancementJob::write(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old job file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text()) < 0 || !file.commit())
        throw StationError(StationError::PathFileAccessError,
                           QStringLiteral("Job file not written: %1 (%2)").arg(path, file.errorString()));
}

EnhancementJob EnhancementJob::read(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw StationError(StationError::FileNotFound, QStringLiteral("Job file not found: ") + path);
    // A pipe would block the read.
    if (!QFileInfo(path).isFile())
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Job file is not a regular file: ") + path);
    // Six paths and two numbers: anything much larger is not a job file.
    if (file.size() > 64 * 1024)
        malformed(path, QStringLiteral("too large"));
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(StationError::PathFileAccessError,
                           QStringLiteral("Job file not readable: %1 (%2)").arg(path, file.errorString()));
    QString content = QString::fromUtf8(file.readAll());
    // CR LF endings are normalised, then a final newline is dropped so it does not count as an
    // empty last line; empty content yields no lines.
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = content.isEmpty() ? QStringList() : content.split(QLatin1Char('\n'));
    if (content.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    if (lines.size() < 5)
        malformed(path, QStringLiteral("%1 lines, 5 expected").arg(lines.size()));

    EnhancementJob job;
    job.inputPath = lines[0].trimmed();
    job.outputPath = lines[1].trimmed();
    job.parameterPath = lines[4].trimmed();
    // Lines past the sixth are ignored.
    if (lines.size() > 5)
        job.attributeSource = lines[5].trimmed();
    // Entries 2 and 3 stay null because those lines are checked as numbers by side below.
    const char* const names[] = {"input file (line 1)", "output file (line 2)", nullptr, nullptr,
                                 "parameter file (line 5)"};
    for (int i : {0, 1, 4})
        if (lines[i].trimmed().isEmpty())
            malformed(path, QStringLiteral("no %1").arg(QLatin1String(names[i])));
    auto side = [&](int index, const char* name) {
        bool ok = false;
        const int value = lines[index].trimmed().toInt(&ok);
        // Anything that is not a whole number from 1 to the maximum is refused, with the offending
        // text passed through UidPath::printable for the message.
        if (!ok || value <= 0 || value > kMaxSide)
            malformed(path, QStringLiteral("%1 (line %2) must be a number from 1 to %3, not \"%4\"")
                                .arg(QLatin1String(name))
                                .arg(index + 1)
                                .arg(kMaxSide)
                                .arg(UidPath::printable(lines[index].trimmed())));
        return value;
    };
    job.width = side(2, "width");
    job.height = side(3, "height");
    return job;
}

QString EnhancementJob::parameterFile() const
{
    // Example: jobs/a.par is used as it stands; jobs/a.par/g.gop gives its folder jobs/a.par;
    // anything else is refused.
    if (endsWithPar(parameterPath))
        return parameterPath;
    const QString folder = QFileInfo(parameterPath).path();
    if (parameterPath.endsWith(QStringLiteral(".gop"), Qt::CaseInsensitive) && endsWithPar(folder))
        return folder;
    throw StationError(StationError::TypeMismatch,
                       QStringLiteral("Line 5 names no parameter file (.par): ") + parameterPath);
}

QString EnhancementJob::globalFile(const QString& jobFolder) const
{
    // Only a .gop name has a global file: its file name joined to the job's folder; otherwise an
    // empty string.
    if (!parameterPath.endsWith(QStringLiteral(".gop"), Qt::CaseInsensitive))
        return {};
    return jobFolder + QLatin1Char('/') + QFileInfo(parameterPath).fileName();
}

}  // namespace station
