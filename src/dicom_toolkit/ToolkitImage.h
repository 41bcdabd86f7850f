#pragma once

#include "rendering/ToolkitDisplay.h"
#include "dicom_toolkit/ToolkitLabel.h"
#include "rendering/ToolkitPixels.h"
#include "dicom_toolkit/ToolkitTag.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>

namespace station {

namespace toolkit {
class ByteSource;
}

// A DICOM image: its attributes, its pixels, how it is displayed and its
// overlay labels. A handle, like the toolkit objects the viewer, the strip and
// CurrentImage pass around: copies share one image (isSameImage tells), clone()
// makes an independent one. Every failure throws StationError.
class ToolkitImage {
public:
    struct Window {
        int width = 1;
        int level = 0;
    };

    // A new image without attributes or pixels.
    ToolkitImage();
    ~ToolkitImage();
    ToolkitImage(const ToolkitImage&);
    ToolkitImage& operator=(const ToolkitImage&);
    ToolkitImage(ToolkitImage&&) noexcept;
    ToolkitImage& operator=(ToolkitImage&&) noexcept;

    ToolkitImage clone() const;
    bool isSameImage(const ToolkitImage& other) const { return d_ == other.d_; }

    static QString implicitLittleEndian() { return QStringLiteral("1.2.840.10008.1.2"); }
    static QString explicitLittleEndian() { return QStringLiteral("1.2.840.10008.1.2.1"); }

    // No limit on the pixels of a file beyond what the station can hold at all.
    static constexpr qint64 NoPixelLimit = 0;

    // Reads a DICOM file (see ToolkitImageList::read); a link is not followed.
    // An image of more than maxPixels pixels (width x height x frames) is
    // refused before its pixels are decoded.
    static ToolkitImage readDicom(const QString& path, qint64 maxPixels = NoPixelLimit);
    // The attributes alone: the pixel data is neither read nor decoded.
    static ToolkitImage readDicomAttributes(const QString& path);
    static ToolkitImage readDicomData(const QByteArray& data, const QString& name = QStringLiteral("DICOM data"));

    // --- Attributes by (group, element) -------------------------------------------------
    // Value as text; several values joined by "\". "" when absent (and for
    // sequences and the pixel data, which exist but have no text).
    QString attribute(quint16 group, quint16 element) const;
    bool hasAttribute(quint16 group, quint16 element) const;
    // First value as an integer (rounded, halves to even) or real number;
    // the fallback when absent, empty or not a number.
    int attributeInt(quint16 group, quint16 element, int fallback = 0) const;
    double attributeReal(quint16 group, quint16 element, double fallback = 0) const;
    // The dictionary name in words ("Window Center"); "Private Tag" for odd groups.
    static QString description(quint16 group, quint16 element);
    // Adds or replaces with the dictionary's VR; private and unknown attributes
    // are LO text. Several values are separated by "\". Numbers are written as
    // decimal text fitting the VR. Group 0002, items and the pixel data cannot
    // be set this way.
    void setAttribute(quint16 group, quint16 element, const QString& value);
    void setAttribute(quint16 group, quint16 element, int value);
    void setAttribute(quint16 group, quint16 element, double value);
    void removeAttribute(quint16 group, quint16 element);
    // All top-level attributes in tag order, the pixel data (7FE0,0010) included when present.
    QList<ToolkitTag> attributeTags() const;
    // Every attribute of source (sequences included, pixel data not), replacing equal tags.
    void copyAttributesFrom(const ToolkitImage& source);
    // Attributes inside the items of a top-level sequence (items from 1).
    // Setting into item count + 1 appends an item, creating the sequence when
    // needed; code sequences take (0008,0100), (0008,0102) and (0008,0104).
    int itemCount(quint16 sequenceGroup, quint16 sequenceElement) const;
    QString itemAttribute(quint16 sequenceGroup, quint16 sequenceElement, int item, quint16 group,
                          quint16 element) const;
    void setItemAttribute(quint16 sequenceGroup, quint16 sequenceElement, int item, quint16 group, quint16 element,
                          const QString& value);

    // The same by name (see DicomTags.h).
    QString attribute(ToolkitTag t) const { return attribute(t.group, t.element); }
    bool hasAttribute(ToolkitTag t) const { return hasAttribute(t.group, t.element); }
    int attributeInt(ToolkitTag t, int fallback = 0) const { return attributeInt(t.group, t.element, fallback); }
    double attributeReal(ToolkitTag t, double fallback = 0) const { return attributeReal(t.group, t.element, fallback); }
    void setAttribute(ToolkitTag t, const QString& value) { setAttribute(t.group, t.element, value); }
    void setAttribute(ToolkitTag t, int value) { setAttribute(t.group, t.element, value); }
    void setAttribute(ToolkitTag t, double value) { setAttribute(t.group, t.element, value); }
    void setAttribute(ToolkitTag t, const char* value) { setAttribute(t.group, t.element, QString::fromUtf8(value)); }
    void removeAttribute(ToolkitTag t) { removeAttribute(t.group, t.element); }
    int itemCount(ToolkitTag sequence) const { return itemCount(sequence.group, sequence.element); }
    QString itemAttribute(ToolkitTag sequence, int item, ToolkitTag t) const
    {
        return itemAttribute(sequence.group, sequence.element, item, t.group, t.element);
    }
    void setItemAttribute(ToolkitTag sequence, int item, ToolkitTag t, const QString& value)
    {
        setItemAttribute(sequence.group, sequence.element, item, t.group, t.element, value);
    }

    // --- Identity -------------------------------------------------------------------------
    QString instanceUid() const;
    void setInstanceUid(const QString& uid);
    QString studyUid() const;
    void setStudyUid(const QString& uid);
    QString seriesUid() const;
    void setSeriesUid(const QString& uid);
    QString sopClassUid() const;
    // The transfer syntax of the file the image was read from (meta header);
    // "" for an image made in memory. The pixels are held decoded whatever it is.
    QString transferSyntaxUid() const;
    // "Last^First".
    QString patientName() const;
    void setPatientName(const QString& lastName, const QString& firstName);
    QString patientId() const;
    QString patientSex() const;
    QString patientBirthDate() const;
    QString studyDescription() const;
    QString seriesDescription() const;
    QString accessionNumber() const;

    // --- Display ---------------------------------------------------------------------------
    // Starts from the stored Window Width/Center when the image is read, else
    // from defaultWindow(); everything else starts at its default.
    ToolkitDisplay& display();
    const ToolkitDisplay& display() const;
    QList<ToolkitLabel>& labels();
    const QList<ToolkitLabel>& labels() const;
    // The automatic window: the values between the 0.5 % darkest and the 0.5 %
    // brightest samples (a histogram of the stored values of all frames);
    // width = high - low + 1, level = low + width / 2. Depends only on the pixels.
    Window defaultWindow() const;
    void applyDefaultWindow();
    // Writes the display into Window Width/Center (0028,1051/1050; an inverted
    // window by its size, as DICOM has no negative width) and the private edge,
    // rotation and flip attributes (0019,0020) to (0019,0023).
    void storeDisplayState();
    // Takes edge strength, edge length, rotation and flip back from
    // (0019,0020) to (0019,0023); an absent or empty one leaves its value.
    void restoreDisplayState();
    // A viewer point to the stored pixel it shows, through zoom and scroll in
    // effect, rotation and flip.
    QPointF viewToPixel(QPointF viewPoint) const;
    // The label's rectangle (and end point) in stored pixel coordinates;
    // width and height come out positive.
    ToolkitLabel labelToPixels(const ToolkitLabel& label) const;

    // --- Pixels ----------------------------------------------------------------------------
    bool hasPixels() const;
    int width() const;
    int height() const;
    int frameCount() const;
    // Width and height as displayed (exchanged by a quarter turn).
    int displayedWidth() const;
    int displayedHeight() const;
    bool isColour() const;
    // Over all samples of all frames; 0 for an image without pixels.
    int smallestPixelValue() const;
    int largestPixelValue() const;
    ToolkitPixels pixels() const;
    // Replaces the pixels by a copy of the given ones (Rows, Columns, bits and
    // photometric follow); the display takes the default window.
    void setPixels(const ToolkitPixels& source);
    // Stored pixels of source's first frame, without rotation, flip or zoom,
    // into this image at (targetLeft, targetTop), clipped to both images. An
    // image without pixels first gets Rows x Columns of its attributes (or
    // width x height) in source's format.
    void copyRectangle(const ToolkitImage& source, int left, int top, int width, int height, int targetLeft = 0,
                       int targetTop = 0);
    // A new image with this one's attributes, display and labels, whose pixels
    // are the rectangle (left, top, width, height) of frame `frame` (from 1) as
    // displayed (rotated and flipped) and scaled by zoom: zoom 1 copies exactly,
    // below 1 averages, above 1 repeats pixels; outside the image is 0. Its
    // rotation and flip are 0 and Pixel Spacing follows the scale.
    ToolkitImage copyRegion(int left, int top, int width, int height, double zoom = 1.0, int frame = 1) const;
    // Turns and flips the pixels as displayed, then sets rotation and flip to 0.
    void makeOrientationPermanent();
    // A colour image becomes MONOCHROME2 of its luminance, at its depth (for
    // the classes that allow no colour); a grey image stays as it is.
    void makeMonochrome();

    // --- Files -----------------------------------------------------------------------------
    // Replaces the pixels by a picture: "TIF"/"TIFF", "BMP", "JPG"/"JPEG" (an
    // empty format takes the path's extension). Grey pictures become
    // MONOCHROME2 with 8 or 16 bits (Bits Stored from the largest value,
    // at least 9 in a 16-bit picture), colour ones RGB unless every pixel is
    // grey. A stated resolution above 100 dpi gives Pixel Spacing. The display
    // takes the default window. The file is read where the decoder needs it,
    // never held whole, and a link is not followed; a picture of more than
    // maxPixels pixels is refused before it is decoded. Returns the number of
    // pictures the file holds (a multi-page TIFF: its first page is taken).
    int importPicture(const QString& path, const QString& format = QString(), qint64 maxPixels = NoPixelLimit);
    int importPictureData(const QByteArray& data, const QString& format, qint64 maxPixels = NoPixelLimit);
    // DICOM file with meta header, written to a ".partial" name in the target
    // folder and renamed when complete. An image without SOP Instance UID gets
    // a new one first. Disk full: error 61, access errors: 75.
    void writeDicom(const QString& path, const QString& transferSyntax = implicitLittleEndian());
    // The first frame as displayed (window, rotation, flip, edge enhancement)
    // as a JPEG picture of the given quality (1 to 100), written the same safe way.
    void writeJpeg(const QString& path, int quality) const;
    // The first frame as displayed (window, rotation, flip, edge enhancement)
    // as a new 8-bit image, MONOCHROME2 or RGB, shown through the identity
    // window 256 / 128; no attributes besides the pixel module.
    ToolkitImage displayedCopy() const;

    // For the toolkit's own classes (network, print): the image's internals.
    struct Data;
    Data& data() const { return *d_; }

private:
    explicit ToolkitImage(std::shared_ptr<Data> data);
    static ToolkitImage fromSource(const std::shared_ptr<const toolkit::ByteSource>& source, bool withPixels,
                                   qint64 maxPixels);
    int importFromSource(const toolkit::ByteSource& source, const QString& format, qint64 maxPixels);
    std::shared_ptr<Data> d_;
};

}  // namespace station
