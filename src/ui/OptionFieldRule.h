#pragma once

#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

namespace station {

// What a text field of the options dialog must hold before OK stores it, and
// the captions that name the field in a refusal (outermost first: a frame, a
// row label, a column header).
struct OptionFieldRule {
    enum class Kind {
        Port,     // 1..65535; empty means "not configured"
        AeTitle,  // at most 16 characters, no backslash, no control character; empty means "not configured"
        Number,   // minimum..maximum, never empty
        Folder,   // a folder that exists or can be created, and takes files
    };

    QLineEdit* field = nullptr;
    Kind kind = Kind::Port;
    QList<const QWidget*> nameParts;
    int minimum = 1;
    int maximum = 65535;

    // Whether the text may be stored. A Folder rule creates a missing folder
    // when it passes (the folder is needed anyway) and nothing when it fails.
    bool accepts(const QString& text) const;
    // The captions of nameParts, joined; a caption's colon and the "&" of its
    // shortcut are left out.
    QString fieldName() const;
};

}  // namespace station
