/*
 * Runs the external enhancement program one request at a time. enhance() makes the input copy and
 * queues a Request; startNext() takes the front one, prepare() writes the copy into the export
 * folder and the shared job file, and a QProcess started on that job file reports progress lines
 * on standard output. The process's finished or errorOccurred signal, including after the timeout
 * kills it, leads to programEnded(), which removes the input copy, emits finished or failed and
 * starts the next request. A non-null process_ is the running state; inputCopyPath_, outputPath_
 * and output_ belong to the current run.
 */
#include "viewing/ImageEnhancement.h"

#include "core/ErrorGuard.h"
#include "core/StationError.h"
#include "core/UidPath.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/NewUID.h"
#include "enhancement/EnhancementParameters.h"
#include "viewing/PlainName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

namespace {

const QString kSource = QStringLiteral("cmdImgEnhancement");

}  // namespace

ImageEnhancement::ImageEnhancement(const Logger& logger, const Settings& settings, const StationFolders& folders,
                                   QObject* parent)
    : QObject(parent), logger_(logger), settings_(settings), folders_(folders),
      program_(folders.appFolder() + QStringLiteral("/edge"))
{
    // The timer is started for each run in startNext and stopped in programEnded; a kill on expiry
    // makes the process end with a crash status, reported as stopped without finishing.
    timeout_.setSingleShot(true);
    timeout_.setInterval(ProgramTimeoutMs);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (process_)
            process_->kill();
    });
}

ImageEnhancement::~ImageEnhancement()
{
    if (process_) {
        // Disconnecting first keeps the kill's finished signal from reaching programEnded, and so
        // from starting a queued request, during destruction.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(3000);
    }
}

QString ImageEnhancement::jobFilePath() const
{
    return folders_.appFolder() + QLatin1Char('/') + EnhancementJob::fileName();
}

ToolkitImage ImageEnhancement::inputCopy(const ToolkitImage& current, const QString& caption, const QString& bodypart,
                                         bool removeModalityLut)
{
    ToolkitImage copy = current.copyRegion(0, 0, current.displayedWidth(), current.displayedHeight(), 1.0, 1);
    if (removeModalityLut)
        copy.removeAttribute(tag::ModalityLUTSequence);
    for (ToolkitTag t : {tag::EdgeStrength, tag::EdgeLength, tag::Rotation, tag::FlipState, tag::OriginalMarker})
        copy.removeAttribute(t);
    // For example caption "Soft" and body part "Chest" give "SOFT^Chest".
    copy.setAttribute(tag::BodypartText, caption.toUpper() + QLatin1Char('^') + bodypart);
    copy.setAttribute(tag::ImageProcessingApplied, QStringLiteral("1"));
    return copy;
}

QString ImageEnhancement::rawFileOf(const ToolkitImage& image) const
{
    const QString name = image.attribute(tag::DetectorRawFileName).trimmed();
    if (name.isEmpty())
        return {};
    // A name that PlainName rejects is logged and dropped, so the image itself is enhanced
    // instead.
    if (!PlainName::isPlain(name)) {
        logger_.logError(StationError::InvalidCall,
                         QStringLiteral("Raw file name not used: ") + UidPath::printable(name), kSource);
        return {};
    }
    // A name "abc" gives "abc.raw" in the image store.
    return QDir(settings_.ImageStore).filePath(name + QStringLiteral(".raw"));
}

bool ImageEnhancement::enhance(const ToolkitImage& current, int strength, const QString& caption,
                               const QString& bodypart)
{
    if (!current.hasPixels())
        return false;
    ErrorGuard guard(logger_, kSource);
    Request request;
    // Out-of-range strengths are pinned: 5 becomes 2, -1 becomes 0.
    request.strength = std::clamp(strength, 0, 2);
    request.bodypart = bodypart;
    const bool copied = guard.step([&] {
        request.copy = inputCopy(current, caption, bodypart, settings_.Xmlt1 != 0);
        request.rawFile = rawFileOf(current);
        // The detector's file is stored as acquired, before any turn or mirror.
        request.rawWidth = current.width();
        request.rawHeight = current.height();
    });
    // A throw while copying is logged by the guard and nothing is queued.
    if (!copied)
        return false;
    queue_.push_back(std::move(request));
    // A request made while a program runs only waits; programEnded starts it later.
    if (!isRunning())
        startNext();
    return true;
}

bool ImageEnhancement::prepare(const Request& request, EnhancementJob& job, QString& inputCopyPath)
{
    ErrorGuard guard(logger_, kSource);
    return guard.step([&] {
        const QString identity = request.copy.instanceUid();
        inputCopyPath = UidPath::fileIn(folders_.exportFolder(), identity, QStringLiteral(".dcm"));
        // The input copy is named after the copy's instance UID, and any earlier file of that name
        // is removed before the new one is written.
        QFile::remove(inputCopyPath);
        // A result of the same image that the watcher has not taken yet keeps its name.
        QString output = UidPath::fileIn(folders_.scanFolder(), identity, QStringLiteral(".dcm"));
        // A result of the same image still waiting in the inbox is not overwritten; the new result
        // gets a name from a fresh UID.
        if (QFileInfo::exists(output))
            output = UidPath::fileIn(folders_.scanFolder(), NewUID(), QStringLiteral(".dcm"));
        ToolkitImage copy = request.copy;
        copy.writeDicom(inputCopyPath);

        const QString bodypartFolder = folders_.lutFolder() + QLatin1Char('/') + request.bodypart;
        job.inputPath = inputCopyPath;
        job.outputPath = output;
        job.width = copy.width();
        job.height = copy.height();
        // With an existing RAW file the program reads it at the acquired size taken in enhance(),
        // not the displayed size; a missing one is only logged and the copy stays the input.
        if (!request.rawFile.isEmpty()) {
            if (QFileInfo::exists(request.rawFile)) {
                // The detector's own data; the copy still lends the result its attributes.
                job.inputPath = request.rawFile;
                job.attributeSource = inputCopyPath;
                job.width = request.rawWidth;
                job.height = request.rawHeight;
            } else {
                logger_.logError(StationError::FileNotFound,
                                 QStringLiteral("Raw file not found, the image itself is enhanced: ") + request.rawFile,
                                 kSource);
            }
        }
        job.parameterPath = bodypartFolder + QLatin1Char('/') + EnhancementParameters::parameterFileName(request.strength) +
                            QLatin1Char('/') + EnhancementParameters::globalFileName(request.strength);
        if (settings_.Debug == 1)
            logger_.logDebug(QStringLiteral("InputFile: ") + job.inputPath);
        // The job file is written last and is the same file for every run, which is why only one
        // program may run at a time.
        job.write(jobFilePath());
    });
}

void ImageEnhancement::startNext()
{
    // A request whose preparation fails is dropped with failed() and the loop tries the next; it
    // stops once a process is set, since isRunning() then holds.
    while (!queue_.empty() && !isRunning()) {
        const Request request = std::move(queue_.front());
        queue_.pop_front();
        EnhancementJob job;
        QString inputCopy;
        if (!prepare(request, job, inputCopy)) {
            // Recording the path even on failure lets removeInputCopy delete a partly written
            // copy.
            inputCopyPath_ = inputCopy;
            removeInputCopy();
            emit failed(QStringLiteral("The input for the enhancement could not be written"));
            continue;
        }
        inputCopyPath_ = inputCopy;
        outputPath_ = job.outputPath;
        output_.clear();

        auto* process = new QProcess(this);
        process->setWorkingDirectory(folders_.appFolder());
        process->setProcessChannelMode(QProcess::SeparateChannels);
        connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
            output_ += process->readAllStandardOutput();
            qsizetype end;
            // Only complete lines are parsed; a trailing partial line stays in output_ until its
            // newline arrives. "PROGRESS 42" gives 42, mid(9) skipping the nine characters of
            // "PROGRESS ".
            while ((end = output_.indexOf('\n')) >= 0) {
                const QByteArray line = output_.left(end).trimmed();
                output_.remove(0, end + 1);
                if (line.startsWith("PROGRESS "))
                    emit progressChanged(line.mid(9).toInt());
            }
        });
        connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
            const QString errors = QString::fromUtf8(process->readAllStandardError()).trimmed();
            // Exit code 0 is success; another exit code reports the last line of standard error,
            // or the code itself when that is empty; a crash or kill reports the stop.
            if (status == QProcess::NormalExit && exitCode == 0)
                programEnded(true, QString());
            else if (status == QProcess::NormalExit)
                programEnded(false, errors.isEmpty() ? QStringLiteral("The enhancement program ended with %1").arg(exitCode)
                                                     : errors.split(QLatin1Char('\n')).last());
            else
                programEnded(false, QStringLiteral("The enhancement program stopped without finishing"));
        });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            // Only FailedToStart is handled here, because then QProcess emits no finished signal.
            if (error == QProcess::FailedToStart)
                programEnded(false, QStringLiteral("The enhancement program could not be started: ") + program_ +
                                        QStringLiteral(" (") + process->errorString() + QLatin1Char(')'));
        });
        // process_ is set before start(), so whichever ending signal arrives finds it and
        // programEnded acts.
        process_ = process;
        timeout_.start();
        emit started(job.inputPath, job.outputPath);
        process->start(program_, {jobFilePath()});
    }
}

void ImageEnhancement::programEnded(bool succeeded, const QString& message)
{
    // A second ending signal for the same run, such as finished after errorOccurred, finds
    // process_ null and does nothing.
    if (!process_)
        return;
    timeout_.stop();
    // deleteLater, because this runs inside a slot called by the process's own signal.
    process_->deleteLater();
    process_ = nullptr;
    removeInputCopy();
    if (succeeded) {
        emit progressChanged(100);
        emit finished(outputPath_);
    } else {
        logger_.logError(StationError::Explanatory, message, kSource);
        emit failed(message);
    }
    startNext();
}

void ImageEnhancement::removeInputCopy()
{
    if (inputCopyPath_.isEmpty() || settings_.ImgAcqEx || settings_.ExEdge != 0)
        return;
    // Only the export copy: a detector RAW file in the image store is never touched.
    const QString done = inputCopyPath_ + QStringLiteral(".done");
    QFile::remove(done);
    // The copy is renamed to ".done" and that file removed; when the rename fails the copy is
    // removed under its own name.
    if (QFile::rename(inputCopyPath_, done))
        QFile::remove(done);
    else
        QFile::remove(inputCopyPath_);
    inputCopyPath_.clear();
}

}  // namespace station
