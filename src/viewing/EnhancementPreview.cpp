/*
 * Produces three enhancement strengths of the current image on a background thread for preview.
 * generate checks the image and its raw detector file, copies every input, and starts one worker
 * that derives strengths 0, 1 and 2 in turn. Each result comes back through a queued call that
 * stores it and emits resultReady or resultFailed, progress, and finished after the third. apply
 * writes a chosen result as a new DICOM file in the scan folder.
 */
#include "viewing/EnhancementPreview.h"

#include "core/StationError.h"
#include "core/UidPath.h"
#include "dicom_toolkit/DicomTags.h"
#include "enhancement/EnhancedImage.h"
#include "enhancement/EnhancementParameters.h"
#include "enhancement/RawDetectorFile.h"
#include "viewing/ImageEnhancement.h"
#include "viewing/PlainName.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace station {

namespace {

const QString kSource = QStringLiteral("ImgProcPreview Timer1");

// The caption in the panel's upper left corner.
ToolkitLabel captionLabel(const QString& text)
{
    ToolkitLabel label;
    label.kind = ToolkitLabel::Text;
    label.text = text;
    label.fontName = QStringLiteral("Arial");
    label.fontSize = 20;
    label.alignment = ToolkitLabel::Left;
    label.left = 8;
    label.top = 8;
    label.width = 300;
    label.height = 36;
    label.foreColour = 0xFFFFFF;
    return label;
}

}  // namespace

EnhancementPreview::EnhancementPreview(const Logger& logger, const Settings& settings, const StationFolders& folders,
                                       QObject* parent)
    : QObject(parent), logger_(logger), settings_(settings), folders_(folders)
{
}

EnhancementPreview::~EnhancementPreview()
{
    // Setting the flag first stops the worker before its next strength, so join waits at most for
    // the one in progress.
    cancelled_ = true;
    join();
}

void EnhancementPreview::join()
{
    if (worker_.joinable())
        worker_.join();
}

ToolkitImage EnhancementPreview::result(int strength) const
{
    // Any index outside 0 to 2 gives an empty image, which apply treats as no result.
    return strength >= 0 && strength < 3 ? results_[std::size_t(strength)] : ToolkitImage();
}

EnhancementPreview::Start EnhancementPreview::generate(const ToolkitImage& current, const QString& bodypart,
                                                       const QStringList& captions)
{
    if (running_)
        return Start::Busy;
    if (!current.hasPixels())
        return Start::NoImage;
    QString rawFile;
    const QString rawName = current.attribute(tag::DetectorRawFileName).trimmed();
    // An image without a raw file name is enhanced from its own pixels; one that names a file must
    // have it present with a name that passes PlainName::isPlain, or the run does not start.
    if (!rawName.isEmpty()) {
        rawFile = QDir(settings_.ImageStore).filePath(rawName + QStringLiteral(".raw"));
        if (!PlainName::isPlain(rawName) || !QFileInfo::exists(rawFile)) {
            logger_.logError(StationError::FileNotFound,
                             QStringLiteral("Raw file not found: ") + UidPath::printable(rawName + QStringLiteral(".raw")), kSource);
            return Start::RawFileMissing;
        }
    }
    // Waits for the previous worker before its thread object is replaced; assigning to a joinable
    // std::thread would terminate the program.
    join();
    results_ = {};
    cancelled_ = false;
    running_ = true;

    // Made here: the worker never touches the caller's image.
    const ToolkitImage copy = ImageEnhancement::inputCopy(current, QString(), bodypart, true);
    const int rawWidth = current.width(), rawHeight = current.height();
    const QString lut = folders_.lutFolder() + QLatin1Char('/') + bodypart + QLatin1Char('/');
    const QString app = folders_.appFolder() + QLatin1Char('/');
    QStringList titles;
    // Example: with captions {"Soft"} and body part "HAND", the first title is "SOFT HAND"; the
    // other two use the built-in strength names in upper case followed by " HAND".
    for (int i = 0; i < 3; ++i)
        titles << (i < captions.size() ? captions[i] : EnhancementParameters::strengthName(i)).toUpper() +
                      QLatin1Char(' ') + bodypart;

    worker_ = std::thread([this, copy, rawFile, rawWidth, rawHeight, lut, app, titles] {
        std::optional<RawDetectorFile> raw;
        QString rawError;
        if (!rawFile.isEmpty()) {
            // A raw file that fails to read does not stop the worker: its error is reported for
            // each strength in turn.
            try {
                raw = RawDetectorFile::read(rawFile, rawWidth, rawHeight);
            } catch (const StationError& e) {
                rawError = e.description();
            }
        }
        for (int strength = 0; strength < 3 && !cancelled_; ++strength) {
            ToolkitImage image;
            QString error = rawError;
            if (error.isEmpty()) {
                try {
                    // Each strength loads its own parameter file from the body part's LUT folder
                    // together with a global file from the application folder.
                    const MultiScaleEnhancer enhancer(
                        EnhancementParameters::load(lut + EnhancementParameters::parameterFileName(strength),
                                                    app + EnhancementParameters::globalFileName(strength)));
                    const QString name = EnhancementParameters::strengthName(strength);
                    image = raw ? EnhancedImage::derive(copy, raw->pixels(), enhancer, name)
                                : EnhancedImage::derive(copy, enhancer, name);
                    image.setAttribute(tag::BodypartText, titles[strength]);
                    image.labels().append(captionLabel(titles[strength]));
                    image.applyDefaultWindow();
                } catch (const StationError& e) {
                    error = e.description();
                }
            }
            // Results are stored and signals emitted only on the object's own thread, so slots
            // never run on the worker.
            QMetaObject::invokeMethod(
                this,
                [this, strength, image, error] {
                    if (error.isEmpty()) {
                        results_[std::size_t(strength)] = image;
                        emit resultReady(strength);
                    } else {
                        logger_.logError(StationError::Explanatory, error, kSource);
                        emit resultFailed(strength, error);
                    }
                    // Progress steps through 33, 66 and 100 by integer division.
                    emit progressChanged((strength + 1) * 100 / 3);
                    if (strength == 2) {
                        running_ = false;
                        emit finished();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    return Start::Started;
}

QString EnhancementPreview::apply(int strength) const
{
    const ToolkitImage shown = result(strength);
    if (!shown.hasPixels())
        throw StationError(StationError::InvalidCall, QStringLiteral("No preview result to apply"));
    // The written copy loses the preview caption label, and its rotation and flip attributes are
    // set to 0.
    ToolkitImage copy = shown.copyRegion(0, 0, shown.displayedWidth(), shown.displayedHeight(), 1.0, 1);
    copy.labels().clear();
    copy.setAttribute(tag::Rotation, 0);
    copy.setAttribute(tag::FlipState, 0);
    const QString path = UidPath::fileIn(folders_.scanFolder(), copy.instanceUid(), QStringLiteral(".dcm"));
    copy.writeDicom(path);
    return path;
}

}  // namespace station
