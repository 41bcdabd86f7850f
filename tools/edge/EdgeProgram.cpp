/*
 * Runs one enhancement job in fixed stages: read the job file, load the parameter files, read the
 * input, check its size, derive the enhanced image, and write it as DICOM. Each stage reports a
 * rising PROGRESS percentage on success (5, 10, 30, 80, 100). A StationError in any stage ends the
 * run through fail(), which prints one line and returns that stage's exit code.
 */
#include "EdgeProgram.h"

#include "core/StationError.h"
#include "enhancement/EnhancedImage.h"
#include "enhancement/EnhancementJob.h"
#include "enhancement/EnhancementParameters.h"
#include "enhancement/RawDetectorFile.h"

#include <QFileInfo>
#include <optional>

namespace station {

namespace {

bool isRawFile(const QString& path) { return path.endsWith(QStringLiteral(".raw"), Qt::CaseInsensitive); }

QString describe(const StationError& error) { return error.description(); }

}  // namespace

// Prints the message on standard error and returns the code, so each failure path is a single
// return statement.
int EdgeProgram::fail(ExitCode code, const QString& message)
{
    err_ << "edge: " << message << Qt::endl;
    return code;
}

void EdgeProgram::progress(int percent)
{
    out_ << "PROGRESS " << percent << Qt::endl;
}

int EdgeProgram::run(const QString& jobPath)
{
    EnhancementJob job;
    try {
        // A TypeMismatch while reading means the file exists but its content is wrong, hence
        // malformed; any other error counts as missing.
        job = EnhancementJob::read(jobPath);
    } catch (const StationError& e) {
        return fail(e.number() == StationError::TypeMismatch ? JobMalformed : JobMissing, describe(e));
    }
    progress(5);

    // The enhancer is built from what the parameter files load, inside the try block, so it is
    // held in an optional and emplaced there.
    std::optional<MultiScaleEnhancer> enhancer;
    QString strength;
    try {
        const QString parameters = job.parameterFile();
        const QString global = job.globalFile(QFileInfo(jobPath).absolutePath());
        enhancer.emplace(EnhancementParameters::load(parameters, global));
        // The strength's name for the derivation text: the ".gop" file says it best.
        strength = global.isEmpty() ? QFileInfo(parameters).completeBaseName() : QFileInfo(global).completeBaseName();
    } catch (const StationError& e) {
        return fail(ParametersBad, describe(e));
    }
    progress(10);

    ToolkitImage source;
    std::optional<RawDetectorFile> raw;
    try {
        // A raw file carries only pixels: its size comes from the job file, and the DICOM copy
        // named by the job's attribute source supplies the image's attributes.
        if (isRawFile(job.inputPath)) {
            if (job.attributeSource.isEmpty())
                return fail(InputUnreadable, QStringLiteral("A raw input needs the DICOM copy of its image on line 6"));
            raw = RawDetectorFile::read(job.inputPath, job.width, job.height);
            source = ToolkitImage::readDicom(job.attributeSource);
        } else {
            if (!QFileInfo::exists(job.inputPath))
                return fail(InputUnreadable, QStringLiteral("Input file not found: ") + job.inputPath);
            source = ToolkitImage::readDicom(job.inputPath);
        }
    } catch (const StationError& e) {
        // While raw is still empty, a TypeMismatch came from the raw reader and is taken as a size
        // mismatch with the job file; the same error from the later DICOM read is reported as
        // unreadable input.
        if (raw == std::nullopt && isRawFile(job.inputPath) && e.number() == StationError::TypeMismatch)
            return fail(WrongSize, describe(e));
        return fail(InputUnreadable, describe(e));
    }
    // Only DICOM input is checked here, since the raw file was already read with the job's width
    // and height.
    if (!raw && (source.width() != job.width || source.height() != job.height))
        return fail(WrongSize, QStringLiteral("Input %1 is %2 x %3 pixels, the job file says %4 x %5")
                                   .arg(job.inputPath)
                                   .arg(source.width())
                                   .arg(source.height())
                                   .arg(job.width)
                                   .arg(job.height));
    progress(30);

    ToolkitImage result;
    try {
        // With raw input the enhancement takes its pixels from the raw file and everything else
        // from source.
        result = raw ? EnhancedImage::derive(source, raw->pixels(), *enhancer, strength)
                     : EnhancedImage::derive(source, *enhancer, strength);
    } catch (const StationError& e) {
        return fail(InputUnreadable, describe(e));
    }
    progress(80);

    try {
        result.writeDicom(job.outputPath);
    } catch (const StationError& e) {
        return fail(OutputNotWritten, describe(e));
    }
    progress(100);
    return Done;
}

}  // namespace station
