/*
 * Wraps a shared Data that holds a parsed DCMTK file, the decoded pixels kept apart from the data
 * set, the display state, the labels, a pending-window flag and a value range. Reading goes
 * through fromSource, which parses the source, brings non-direct character sets to UTF-8, takes or
 * deletes the pixel data and sets the first window from the stored Window Width/Center converted
 * to stored values. Because the pixels live outside the data set, Pixel Data is special-cased in
 * hasAttribute, removeAttribute, attributeTags and copyAttributesFrom. writeDicom puts the pixel
 * module back into the data set just before writing the file.
 */
#include "dicom_toolkit/ToolkitImage.h"

#include "core/StationError.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/internal/ImageData.h"
#include "dicom_toolkit/internal/PictureDecoder.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace station {

using namespace toolkit;

namespace {

DcmTagKey keyOf(quint16 group, quint16 element) { return DcmTagKey(group, element); }

// Decimal text of at most 16 characters, as DS allows.
QString decimalText(double value)
{
    // NaN and infinities have no decimal text, so they are refused with Overflow rather than
    // written.
    if (!std::isfinite(value))
        throw StationError(StationError::Overflow, QStringLiteral("%1 is not a number DICOM can store").arg(value));
    // Lowers the precision until the text fits 16 characters; for 1/3, precision 15 gives
    // "0.333333333333333" (17 characters) and precision 14 gives "0.33333333333333" (16), which is
    // returned.
    for (int precision = 15; precision > 1; --precision) {
        const QString text = QString::number(value, 'g', precision);
        if (text.size() <= 16)
            return text;
    }
    // The last resort, returned without checking its length.
    return QString::number(value, 'g', 1);
}

}  // namespace

ToolkitImage::ToolkitImage() : d_(std::make_shared<Data>()) {}
ToolkitImage::ToolkitImage(std::shared_ptr<Data> data) : d_(std::move(data)) {}
ToolkitImage::~ToolkitImage() = default;
ToolkitImage::ToolkitImage(const ToolkitImage&) = default;
ToolkitImage& ToolkitImage::operator=(const ToolkitImage&) = default;
// A moved-from handle gets a fresh empty image instead of turning null.
ToolkitImage::ToolkitImage(ToolkitImage&& other) noexcept : d_(std::move(other.d_))
{
    other.d_ = std::make_shared<Data>();
}
ToolkitImage& ToolkitImage::operator=(ToolkitImage&& other) noexcept
{
    // Swapping hands this handle's old Data to other, so other never becomes null.
    std::swap(d_, other.d_);
    return *this;
}

ToolkitImage ToolkitImage::clone() const
{
    auto copy = std::make_shared<Data>();
    // The copy gets a new Data with its own copy of the DCMTK file, so changes to it do not reach
    // this handle.
    copy->file = std::make_unique<DcmFileFormat>(*d_->file);
    copy->pixels = d_->pixels;
    copy->display = d_->display;
    copy->labels = d_->labels;
    copy->windowPending = d_->windowPending;
    copy->range = d_->range;
    return ToolkitImage(std::move(copy));
}

ToolkitImage ToolkitImage::readDicom(const QString& path, qint64 maxPixels)
{
    return fromSource(ByteSource::file(path), true, maxPixels);
}

ToolkitImage ToolkitImage::readDicomAttributes(const QString& path)
{
    // Attributes only: no pixels are taken, so no pixel limit applies.
    return fromSource(ByteSource::file(path), false, NoPixelLimit);
}

ToolkitImage ToolkitImage::readDicomData(const QByteArray& bytes, const QString& name)
{
    return fromSource(ByteSource::memory(bytes, name), true, NoPixelLimit);
}

ToolkitImage ToolkitImage::fromSource(const ByteSourcePtr& source, bool withPixels, qint64 maxPixels)
{
    const QString name = source->name();
    auto data = std::make_shared<Data>();
    data->file = parseDicom(source, name);
    DcmDataset& dataset = data->dataset();
    OFString characterSet;
    dataset.findAndGetOFStringArray(DCM_SpecificCharacterSet, characterSet);
    // Character sets that cannot be read directly are converted inside the data set before
    // anything else reads it.
    if (!isDirectCharacterSet(characterSet))
        dataset.convertToUTF8();  // on failure the values read as Latin-1
    // With pixels, they go into the separate pixel store under maxPixels; without, Pixel Data is
    // deleted so it is never decoded.
    if (withPixels)
        data->pixels = takePixels(dataset, name, maxPixels);
    else
        dataset.findAndDeleteElement(DCM_PixelData);
    ToolkitImage image(std::move(data));
    // Only the first of several values is used: "400\1200" gives "400".
    const QString width = image.attribute(0x0028, 0x1051).section(QLatin1Char('\\'), 0, 0).trimmed();
    const QString centre = image.attribute(0x0028, 0x1050).section(QLatin1Char('\\'), 0, 0).trimmed();
    bool widthOk = false, centreOk = false;
    double w = width.toDouble(&widthOk), c = centre.toDouble(&centreOk);
    // Both values must parse, be finite and stay below 1e9 in size; otherwise the window is left
    // pending, but only for an image that has pixels.
    if (widthOk && centreOk && std::isfinite(w) && std::isfinite(c) && std::abs(w) < 1e9 && std::abs(c) < 1e9) {
        // The stored window is in rescaled units; the display works on stored values.
        const double slope = image.attributeReal(0x0028, 0x1053, 1.0);
        const double intercept = image.attributeReal(0x0028, 0x1052, 0.0);
        if (slope != 0 && std::isfinite(slope) && std::isfinite(intercept)) {
            w /= std::abs(slope);
            // Example: width 400, centre 40, slope 2, intercept -1024 give width 200 and level (40
            // + 1024) / 2 = 532.
            c = (c - intercept) / slope;
        }
        // Width is kept at least 1; rounding is to nearest with halves to even, as nearbyint does
        // in the default mode.
        image.d_->display.windowWidth = std::max(1, int(std::nearbyint(w)));
        image.d_->display.windowLevel = int(std::nearbyint(c));
    } else {
        image.d_->windowPending = image.hasPixels();
    }
    return image;
}

QString ToolkitImage::attribute(quint16 group, quint16 element) const
{
    return attributeText(d_->dataset(), keyOf(group, element));
}

bool ToolkitImage::hasAttribute(quint16 group, quint16 element) const
{
    const DcmTagKey key = keyOf(group, element);
    // The pixel data is not in the data set, so its presence is that of the pixel store.
    if (key == DCM_PixelData)
        return hasPixels();
    return d_->dataset().tagExists(key, OFFalse);
}

double ToolkitImage::attributeReal(quint16 group, quint16 element, double fallback) const
{
    bool ok = false;
    const double value = attribute(group, element).section(QLatin1Char('\\'), 0, 0).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

int ToolkitImage::attributeInt(quint16 group, quint16 element, int fallback) const
{
    // NaN marks "no number", since the int fallback cannot be passed through; the range check
    // keeps the cast within int. Example: "2.5" gives 2, "3.5" gives 4.
    const double value = attributeReal(group, element, std::nan(""));
    if (std::isnan(value) || std::abs(value) > 2147483647.0)
        return fallback;
    return int(std::nearbyint(value));
}

QString ToolkitImage::description(quint16 group, quint16 element)
{
    // The DCMTK dictionary must be ready before a tag is looked up.
    ensureDcmtkReady();
    return tagDescription(keyOf(group, element));
}

void ToolkitImage::setAttribute(quint16 group, quint16 element, const QString& value)
{
    ensureDcmtkReady();
    setAttributeText(d_->dataset(), keyOf(group, element), value);
}

void ToolkitImage::setAttribute(quint16 group, quint16 element, int value)
{
    setAttribute(group, element, QString::number(value));
}

void ToolkitImage::setAttribute(quint16 group, quint16 element, double value)
{
    // Goes through decimalText, so the text has at most 16 characters and non-finite values throw.
    setAttribute(group, element, decimalText(value));
}

void ToolkitImage::removeAttribute(quint16 group, quint16 element)
{
    const DcmTagKey key = keyOf(group, element);
    // Removing Pixel Data empties the pixel store and forgets the range; the data set is not
    // touched.
    if (key == DCM_PixelData) {
        d_->pixels = PixelStore();
        d_->range.reset();
        return;
    }
    d_->dataset().findAndDeleteElement(key, OFFalse, OFFalse);
}

QList<ToolkitTag> ToolkitImage::attributeTags() const
{
    QList<ToolkitTag> tags;
    DcmDataset& dataset = d_->dataset();
    // The pixel tag is listed before the first tag above (7FE0,0010), or at the end, keeping tag
    // order; without pixels it is treated as already listed.
    bool pixelsListed = !hasPixels();
    for (unsigned long i = 0; i < dataset.card(); ++i) {
        const DcmTag& tag = dataset.getElement(i)->getTag();
        if (!pixelsListed && tag > DCM_PixelData) {
            tags.append({0x7FE0, 0x0010});
            pixelsListed = true;
        }
        tags.append({tag.getGroup(), tag.getElement()});
    }
    if (!pixelsListed)
        tags.append({0x7FE0, 0x0010});
    return tags;
}

void ToolkitImage::copyAttributesFrom(const ToolkitImage& source)
{
    // Copying an image onto itself, or onto a handle sharing its Data, does nothing.
    if (source.d_ == d_)
        return;
    DcmDataset& from = source.d_->dataset();
    DcmDataset& to = d_->dataset();
    for (unsigned long i = 0; i < from.card(); ++i) {
        DcmElement* element = from.getElement(i);
        if (element->getTag() == DCM_PixelData)
            continue;
        auto* copy = static_cast<DcmElement*>(element->clone());
        // Insert replaces an element of the same tag; when it fails, the clone was not taken and
        // is deleted here.
        if (to.insert(copy, OFTrue).bad())
            delete copy;
    }
}

int ToolkitImage::itemCount(quint16 sequenceGroup, quint16 sequenceElement) const
{
    DcmSequenceOfItems* sequence = nullptr;
    // An absent tag or one that is not a sequence counts as zero items.
    if (d_->dataset().findAndGetSequence(keyOf(sequenceGroup, sequenceElement), sequence).bad() || !sequence)
        return 0;
    return int(sequence->card());
}

QString ToolkitImage::itemAttribute(quint16 sequenceGroup, quint16 sequenceElement, int item, quint16 group,
                                    quint16 element) const
{
    DcmItem* found = nullptr;
    // Item numbers start at 1 while DCMTK indexes from 0.
    if (item < 1 || d_->dataset().findAndGetSequenceItem(keyOf(sequenceGroup, sequenceElement), found, item - 1).bad()
        || !found)
        return {};
    // Text of an item is decoded by the image's character set.
    return attributeText(*found, keyOf(group, element), &d_->dataset());
}

void ToolkitImage::setItemAttribute(quint16 sequenceGroup, quint16 sequenceElement, int item, quint16 group,
                                    quint16 element, const QString& value)
{
    ensureDcmtkReady();
    const int count = itemCount(sequenceGroup, sequenceElement);
    // One past the end is allowed and appends: with 2 items, 1 to 3 are accepted and 3 adds an
    // item.
    if (item < 1 || item > count + 1)
        throw StationError(StationError::SubscriptOutOfRange,
                           QStringLiteral("Item %1 of %2 does not exist (it has %3)")
                               .arg(item).arg(description(sequenceGroup, sequenceElement)).arg(count));
    DcmItem* target = nullptr;
    // findOrCreateSequenceItem appends with position -2 and creates the sequence.
    if (d_->dataset().findOrCreateSequenceItem(keyOf(sequenceGroup, sequenceElement), target, item > count ? -2 : item - 1).bad()
        || !target)
        throw StationError(StationError::TypeMismatch,
                           QStringLiteral("%1 is not a sequence").arg(description(sequenceGroup, sequenceElement)));
    setItemText(d_->dataset(), *target, keyOf(group, element), value);
}

QString ToolkitImage::instanceUid() const { return attribute(0x0008, 0x0018); }
void ToolkitImage::setInstanceUid(const QString& uid) { setAttribute(0x0008, 0x0018, uid); }
QString ToolkitImage::studyUid() const { return attribute(0x0020, 0x000D); }
void ToolkitImage::setStudyUid(const QString& uid) { setAttribute(0x0020, 0x000D, uid); }
QString ToolkitImage::seriesUid() const { return attribute(0x0020, 0x000E); }
void ToolkitImage::setSeriesUid(const QString& uid) { setAttribute(0x0020, 0x000E, uid); }
QString ToolkitImage::sopClassUid() const { return attribute(0x0008, 0x0016); }
QString ToolkitImage::transferSyntaxUid() const
{
    OFString syntax;
    // An image made in memory has no Transfer Syntax UID in its meta header and answers "".
    if (d_->file->getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, syntax).bad())
        return {};
    return QString::fromLatin1(syntax.c_str()).trimmed();
}
QString ToolkitImage::patientName() const { return attribute(0x0010, 0x0010); }
void ToolkitImage::setPatientName(const QString& lastName, const QString& firstName)
{
    // The caret is always written: ("Doe", "") gives "Doe^".
    setAttribute(0x0010, 0x0010, lastName + QLatin1Char('^') + firstName);
}
QString ToolkitImage::patientId() const { return attribute(0x0010, 0x0020); }
QString ToolkitImage::patientSex() const { return attribute(0x0010, 0x0040); }
QString ToolkitImage::patientBirthDate() const { return attribute(0x0010, 0x0030); }
QString ToolkitImage::studyDescription() const { return attribute(0x0008, 0x1030); }
QString ToolkitImage::seriesDescription() const { return attribute(0x0008, 0x103E); }
QString ToolkitImage::accessionNumber() const { return attribute(0x0008, 0x0050); }

int ToolkitImage::importPicture(const QString& path, const QString& format, qint64 maxPixels)
{
    // An empty format falls back to the file's suffix: "scan.tif" gives "tif".
    return importFromSource(*ByteSource::file(path), format.isEmpty() ? QFileInfo(path).suffix() : format, maxPixels);
}

int ToolkitImage::importPictureData(const QByteArray& bytes, const QString& format, qint64 maxPixels)
{
    // Memory data has no suffix, so the format is passed as given.
    return importFromSource(*ByteSource::memory(bytes, QStringLiteral("picture data")), format, maxPixels);
}

int ToolkitImage::importFromSource(const ByteSource& source, const QString& format, qint64 maxPixels)
{
    Picture picture = decodePicture(source, pictureFormatFrom(format), maxPixels);
    d_->pixels = std::move(picture.pixels);
    DcmDataset& dataset = d_->dataset();
    dataset.putAndInsertString(DCM_PhotometricInterpretation, picture.colour ? "RGB" : "MONOCHROME2");
    // The imported pixels form one picture, so an earlier Number of Frames is removed.
    dataset.findAndDeleteElement(DCM_NumberOfFrames);
    if (picture.rowSpacing > 0)
        setAttribute(0x0028, 0x0030, decimalText(picture.rowSpacing) + QLatin1Char('\\') + decimalText(picture.columnSpacing));
    else
        dataset.findAndDeleteElement(DCM_PixelSpacing);
    d_->pixelsChanged();
    d_->range = picture.range;
    d_->display = ToolkitDisplay();
    // The display is reset and the window left pending so it is derived from the new pixels.
    d_->windowPending = true;
    return picture.pages;
}

void ToolkitImage::writeDicom(const QString& path, const QString& transferSyntax)
{
    // A missing or empty SOP Instance UID is replaced by a new one before writing.
    if (!hasAttribute(0x0008, 0x0018) || instanceUid().isEmpty())
        setInstanceUid(NewUID());
    // The pixels live outside the data set, so the pixel module is written into it from the store
    // first.
    if (hasPixels())
        writePixelModule(d_->dataset(), d_->pixels);
    writeDicomFile(*d_->file, d_->pixels, path, transferSyntax);
}

}  // namespace station
