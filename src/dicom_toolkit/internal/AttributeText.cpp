/*
 * Reads and writes the text of single DCMTK attributes as QString, following the dataset's
 * Specific Character Set. attributeText decodes the stored bytes as UTF-8 when the governing set
 * is ISO_IR 192 and as Latin-1 otherwise. setItemText gives a VR the dictionary leaves open a
 * concrete one, then picks bytes for the value: ASCII as it is, Latin-1 under an empty or ISO_IR
 * 100 set, and otherwise UTF-8 after moving the whole dataset to ISO_IR 192. tagDescription turns
 * dictionary keywords into spaced words for error messages.
 */
#include "dicom_toolkit/internal/Dcmtk.h"

#include "core/StationError.h"

#include <cstring>

namespace station::toolkit {

namespace {

// Only these VRs hold bytes the character set governs; every other VR (dates, UIDs, codes,
// numbers) is read and written as Latin-1 bytes.
bool affectedByCharacterSet(DcmEVR vr)
{
    switch (vr) {
    case EVR_PN:
    case EVR_LO:
    case EVR_SH:
    case EVR_ST:
    case EVR_LT:
    case EVR_UT:
    case EVR_UC:
        return true;
    default:
        return false;
    }
}

// An absent attribute leaves the value empty, which the callers treat as no character set
// declared.
OFString characterSet(DcmItem& item)
{
    OFString value;
    item.findAndGetOFStringArray(DCM_SpecificCharacterSet, value);
    return value;
}

// QChar iterates UTF-16 code units, so a character outside the BMP shows up as surrogates above
// 0x7F and fails both tests.
bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

bool fitsLatin1(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// VRs the dictionary leaves open take the form this station writes.
DcmEVR concreteVr(DcmDataset& dataset, DcmEVR vr)
{
    switch (vr) {
    case EVR_xs: {
        // Pixel Representation 1 means signed samples and gives SS; 0 or an absent attribute gives
        // US.
        Uint16 representation = 0;
        dataset.findAndGetUint16(DCM_PixelRepresentation, representation);
        return representation == 1 ? EVR_SS : EVR_US;
    }
    case EVR_ox:
    case EVR_px:
    case EVR_lt:
        return EVR_OW;
    case EVR_up:
        return EVR_UL;
    case EVR_UNKNOWN:
    case EVR_UNKNOWN2B:
    // Unknown tags become LO so that a text value can still be stored.
    case EVR_UN:
        return EVR_LO;
    default:
        return vr;
    }
}

}  // namespace

// The sets whose bytes attributeText decodes straight with fromLatin1 or fromUtf8; fromDcmtk
// converts every other set to UTF-8 first.
bool isDirectCharacterSet(const OFString& set)
{
    return set.empty() || set == "ISO_IR 6" || set == "ISO_IR 100" || set == "ISO_IR 192";
}

// The character set is looked up in characterSetHolder when given, so that sequence items decode
// with their dataset's set. Returns empty for an absent attribute, a sequence or an unreadable
// value; multiple values come back joined with backslashes as DCMTK stores them.
QString attributeText(DcmItem& item, const DcmTagKey& key, DcmItem* characterSetHolder)
{
    DcmElement* element = nullptr;
    if (item.findAndGetElement(key, element, OFFalse).bad() || element == nullptr || element->ident() == EVR_SQ)
        return {};
    OFString value;
    if (element->getOFStringArray(value, OFTrue).bad())
        return {};
    if (!affectedByCharacterSet(element->getVR()))
        return QString::fromLatin1(value.c_str(), qsizetype(value.length()));
    // Only ISO_IR 192 decodes as UTF-8; any other set, including ones never converted, reads as
    // Latin-1.
    if (characterSet(characterSetHolder ? *characterSetHolder : item) == "ISO_IR 192")
        return QString::fromUtf8(value.c_str(), qsizetype(value.length()));
    return QString::fromLatin1(value.c_str(), qsizetype(value.length()));
}

void setAttributeText(DcmDataset& dataset, const DcmTagKey& key, const QString& value)
{
    setItemText(dataset, dataset, key, value);
}

void setItemText(DcmDataset& dataset, DcmItem& target, const DcmTagKey& key, const QString& value)
{
    // Pixel Data, the file meta group 0002 and the item delimitation group FFFE are refused before
    // anything is changed.
    if (key == DCM_PixelData || key.getGroup() == 0x0002 || key.getGroup() == 0xFFFE)
        throw StationError(StationError::InvalidCall,
                           QStringLiteral("(%1,%2) cannot be set as an attribute")
                               .arg(key.getGroup(), 4, 16, QLatin1Char('0')).arg(key.getElement(), 4, 16, QLatin1Char('0')));
    DcmTag tag(key);
    // The open VR is replaced before the element is created, so newDicomElementWithVR builds the
    // class for the concrete VR.
    tag.setVR(DcmVR(concreteVr(dataset, tag.getEVR())));
    const DcmEVR vr = tag.getEVR();

    // A sequence can only be written empty; inserting it with replace on drops any items the
    // existing sequence had.
    if (vr == EVR_SQ) {
        if (!value.isEmpty())
            throw StationError(StationError::TypeMismatch,
                               QStringLiteral("A sequence (%1) cannot take a text value").arg(tagDescription(key)));
        target.insert(new DcmSequenceOfItems(tag), OFTrue);
        return;
    }

    QByteArray bytes;
    if (!affectedByCharacterSet(vr) || isAscii(value)) {
        bytes = value.toLatin1();
    } else {
        OFString set = characterSet(dataset);
        // Examples: set "ISO_IR 100" with "Müller" keeps Latin-1; set empty with "Müller" inserts
        // ISO_IR 100; "Łódź" (U+0141 is beyond 0xFF) or any non-ASCII value under a set such as
        // "ISO_IR 144" converts the dataset and switches it to ISO_IR 192.
        if (set != "ISO_IR 192" && !(fitsLatin1(value) && (set.empty() || set == "ISO_IR 100"))) {
            // Values already stored move to UTF-8 with the character set.
            if (!set.empty() && dataset.convertToUTF8().bad())
                throw StationError(StationError::TypeMismatch,
                                   QStringLiteral("The image's character set %1 cannot be converted").arg(set.c_str()));
            dataset.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
            set = "ISO_IR 192";
        } else if (set.empty()) {
            dataset.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
            set = "ISO_IR 100";
        }
        bytes = set == "ISO_IR 192" ? value.toUtf8() : value.toLatin1();
    }

    DcmElement* element = nullptr;
    if (DcmItem::newDicomElementWithVR(element, tag).bad() || element == nullptr)
        throw StationError(StationError::ToolkitError, QStringLiteral("Attribute %1 cannot be created").arg(tagDescription(key)));
    // An empty value leaves the new element empty instead of calling putString.
    const OFCondition put = bytes.isEmpty() ? EC_Normal : element->putString(bytes.constData(), Uint32(bytes.size()));
    if (put.bad()) {
        // The element is not yet owned by the item, so it is freed here before throwing.
        delete element;
        throw StationError(StationError::TypeMismatch, QStringLiteral("\"%1\" is not a valid value for %2 (%3)")
                                                           .arg(value, tagDescription(key), QString::fromLatin1(DcmVR(vr).getVRName())));
    }
    // Replace is on, so an existing attribute of the same tag is overwritten.
    if (target.insert(element, OFTrue).bad()) {
        delete element;
        throw StationError(StationError::ToolkitError, QStringLiteral("Attribute %1 cannot be stored").arg(tagDescription(key)));
    }
}

QString tagDescription(const DcmTagKey& key)
{
    // Odd groups are private; their meaning is not in the dictionary.
    if (key.getGroup() & 1)
        return QStringLiteral("Private Tag");
    DcmTag tag(key);
    const char* name = tag.getTagName();
    if (name == nullptr || tag.getEVR() == EVR_UNKNOWN || std::strcmp(name, DcmTag_ERROR_TagName) == 0)
        return QStringLiteral("Unknown Tag");
    // Keywords to words: a capital starts a word after a small letter or a
    // digit, and ends an acronym when a small letter follows ("SOPInstanceUID").
    const QString keyword = QString::fromLatin1(name);
    QString words;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        const QChar c = keyword[i];
        if (i > 0 && c.isUpper()) {
            const QChar before = keyword[i - 1];
            const bool nextSmall = i + 1 < keyword.size() && keyword[i + 1].isLower();
            if (before.isLower() || before.isDigit() || (before.isUpper() && nextSmall))
                words += QLatin1Char(' ');
        }
        words += c;
    }
    return words;
}

}  // namespace station::toolkit
