/*
 * Holds a data set as a std::map keyed by the tag packed into 32 bits (group in the high half,
 * element in the low), so iteration follows tag order. Each Value is either text or a sequence of
 * item data sets; the setters switch the kind and clear the other half, and the readers treat the
 * wrong kind like an absent tag.
 */
#include "dicom_toolkit/ToolkitDataset.h"

namespace station {

QString ToolkitDataset::text(ToolkitTag t) const
{
    const auto it = values_.find(key(t));
    // A sequence has no text of its own, so it answers the same null string as an absent tag.
    return it == values_.end() || it->second.sequence ? QString() : it->second.text;
}

void ToolkitDataset::setText(ToolkitTag t, const QString& value)
{
    Value& v = values_[key(t)];
    v.sequence = false;
    v.items.clear();
    // setEmpty passes a null string; it is stored as an empty but non-null text, so the tag
    // remains present with no value.
    v.text = value.isNull() ? QStringLiteral("") : value;
}

bool ToolkitDataset::isSequence(ToolkitTag t) const
{
    const auto it = values_.find(key(t));
    return it != values_.end() && it->second.sequence;
}

QList<ToolkitDataset> ToolkitDataset::items(ToolkitTag t) const
{
    const auto it = values_.find(key(t));
    if (it == values_.end() || !it->second.sequence)
        return {};
    return QList<ToolkitDataset>(it->second.items.begin(), it->second.items.end());
}

ToolkitDataset ToolkitDataset::firstItem(ToolkitTag t) const
{
    const auto it = values_.find(key(t));
    if (it == values_.end() || !it->second.sequence || it->second.items.empty())
        return {};
    return it->second.items.front();
}

void ToolkitDataset::setItems(ToolkitTag t, const QList<ToolkitDataset>& items)
{
    // Turning a text tag into a sequence drops its text, the mirror of setText clearing the items.
    Value& v = values_[key(t)];
    v.sequence = true;
    v.text.clear();
    v.items.assign(items.begin(), items.end());
}

QList<ToolkitTag> ToolkitDataset::tags() const
{
    QList<ToolkitTag> result;
    result.reserve(qsizetype(values_.size()));
    for (const auto& [k, v] : values_)
        result.append(ToolkitTag{quint16(k >> 16), quint16(k & 0xFFFF)});
    return result;
}

}  // namespace station
