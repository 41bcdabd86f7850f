#pragma once

#include "dicom_toolkit/ToolkitTag.h"

#include <QList>
#include <QString>
#include <map>
#include <vector>

namespace station {

// A DICOM data set as the network services exchange it: a query's
// identifier and each match it returns. Texts are Unicode; the toolkit
// encodes them on the way out and decodes them by their Specific Character
// Set on the way in. A sequence is a list of data sets. A plain value that
// can be copied between threads.
class ToolkitDataset {
public:
    bool isEmpty() const { return values_.empty(); }
    bool has(ToolkitTag t) const { return values_.count(key(t)) != 0; }
    // "" when absent, and for sequences.
    QString text(ToolkitTag t) const;
    // Adds or replaces a value; an empty text is a key without value (in a
    // query: "return this", or "match anything").
    void setText(ToolkitTag t, const QString& value);
    void setEmpty(ToolkitTag t) { setText(t, QString()); }

    bool isSequence(ToolkitTag t) const;
    // The items of a sequence; none when absent or not a sequence.
    QList<ToolkitDataset> items(ToolkitTag t) const;
    // The first item, or an empty data set.
    ToolkitDataset firstItem(ToolkitTag t) const;
    void setItems(ToolkitTag t, const QList<ToolkitDataset>& items);

    void remove(ToolkitTag t) { values_.erase(key(t)); }
    // Top-level tags in ascending order.
    QList<ToolkitTag> tags() const;

    friend bool operator==(const ToolkitDataset&, const ToolkitDataset&) = default;

private:
    struct Value {
        bool sequence = false;
        QString text;
        std::vector<ToolkitDataset> items;
        friend bool operator==(const Value&, const Value&) = default;
    };
    static quint32 key(ToolkitTag t) { return quint32(t.group) << 16 | t.element; }

    std::map<quint32, Value> values_;
};

}  // namespace station
