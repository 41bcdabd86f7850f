/*
 * Converts between the toolkit's ToolkitDataset tree and DCMTK datasets. toDcmtk first scans the
 * whole tree, sequence items included, to pick one encoding for every text, writes attributes and
 * nested sequences in it, then records the matching Specific Character Set. fromDcmtk moves a
 * dataset whose character set is not read directly to UTF-8, then walks its elements recursively,
 * decoding every text, inside items too, by the top-level dataset's character set.
 */
#include "dicom_toolkit/internal/DatasetConversion.h"

#include "core/StationError.h"
#include "dicom_toolkit/DicomTags.h"

namespace station::toolkit {

namespace {

enum class Encoding { Latin1, Utf8 };

Encoding encodingOf(const ToolkitDataset& dataset)
{
    // A single character beyond U+00FF anywhere in the tree makes the whole dataset UTF-8, since
    // one Specific Character Set covers it all.
    for (const ToolkitTag t : dataset.tags()) {
        if (dataset.isSequence(t)) {
            for (const ToolkitDataset& item : dataset.items(t))
                if (encodingOf(item) == Encoding::Utf8)
                    return Encoding::Utf8;
            continue;
        }
        for (const QChar c : dataset.text(t))
            if (c.unicode() > 0xFF)
                return Encoding::Utf8;
    }
    return Encoding::Latin1;
}

void fill(DcmItem& target, const ToolkitDataset& source, Encoding encoding)
{
    for (const ToolkitTag t : source.tags()) {
        const DcmTag tag(t.group, t.element);
        if (source.isSequence(t)) {
            // The sequence takes ownership of each appended item, so deleting it on a failed
            // insert frees the items as well.
            auto* sequence = new DcmSequenceOfItems(tag);
            for (const ToolkitDataset& itemSource : source.items(t)) {
                auto* item = new DcmItem();
                fill(*item, itemSource, encoding);
                sequence->append(item);
            }
            if (target.insert(sequence, OFTrue).bad()) {
                delete sequence;
                throw StationError(StationError::ToolkitError, QStringLiteral("Sequence %1 cannot be stored").arg(tagDescription(tag)));
            }
            continue;
        }
        const QString value = source.text(t);
        const QByteArray bytes = encoding == Encoding::Utf8 ? value.toUtf8() : value.toLatin1();
        // Empty text becomes an empty element; replace is on, so a tag already present is
        // overwritten.
        const OFCondition result = bytes.isEmpty() ? target.insertEmptyElement(tag, OFTrue)
                                                   : target.putAndInsertString(tag, bytes.constData(), OFTrue);
        if (result.bad())
            throw StationError(StationError::TypeMismatch,
                               QStringLiteral("\"%1\" is not a valid value for %2").arg(value, tagDescription(tag)));
    }
}

ToolkitDataset read(DcmItem& source, DcmItem& characterSetHolder)
{
    ToolkitDataset result;
    // Elements are taken in the item's order, which DCMTK keeps sorted by tag.
    for (unsigned long i = 0; i < source.card(); ++i) {
        DcmElement* element = source.getElement(i);
        if (element == nullptr)
            continue;
        const DcmTag& tag = element->getTag();
        const ToolkitTag t{tag.getGroup(), tag.getElement()};
        if (element->ident() == EVR_SQ) {
            auto* sequence = static_cast<DcmSequenceOfItems*>(element);
            QList<ToolkitDataset> items;
            for (unsigned long k = 0; k < sequence->card(); ++k)
                items.append(read(*sequence->getItem(k), characterSetHolder));
            result.setItems(t, items);
        } else {
            result.setText(t, attributeText(source, tag, &characterSetHolder));
        }
    }
    return result;
}

}  // namespace

std::unique_ptr<DcmDataset> toDcmtk(const ToolkitDataset& dataset)
{
    const Encoding encoding = encodingOf(dataset);
    auto result = std::make_unique<DcmDataset>();
    fill(*result, dataset, encoding);
    // Inserted after filling, so it replaces any Specific Character Set text the source tree held
    // and always matches the bytes written.
    result->putAndInsertString(DCM_SpecificCharacterSet, encoding == Encoding::Utf8 ? "ISO_IR 192" : "ISO_IR 100");
    return result;
}

ToolkitDataset fromDcmtk(DcmDataset& dataset)
{
    OFString characterSet;
    dataset.findAndGetOFStringArray(DCM_SpecificCharacterSet, characterSet);
    // Sets read directly stay; every other one becomes UTF-8 (failing that,
    // the values read as Latin-1, which keeps the ASCII part intact).
    if (!isDirectCharacterSet(characterSet))
        dataset.convertToUTF8();
    return read(dataset, dataset);
}

}  // namespace station::toolkit
