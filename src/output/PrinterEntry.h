#pragma once

#include <QString>
#include <QStringList>

namespace station {

// One configured DICOM film printer. The three indices point into the value
// lists below; the name is the printer's key in the printer store.
struct PrinterEntry {
    QString name;
    QString ip;
    QString port;
    QString aeTitle;
    int filmSize = 0;
    int bitDepth = 0;
    int magnification = 0;

    static const QStringList& filmSizes();       // "8IN x 10IN", "10IN x 14IN", "14IN x 17IN", "Paper A3/A4"
    static const QStringList& bitDepths();       // "8", "10", "12"
    static const QStringList& magnifications();  // "NONE", "CUBIC", "LINEAR"
    // The entry's texts; "" for an index outside its list.
    QString filmSizeText() const { return filmSizes().value(filmSize); }
    QString bitDepthText() const { return bitDepths().value(bitDepth); }
    QString magnificationText() const { return magnifications().value(magnification); }

    // What the print dialog shows for a film size and what it sends: blanks
    // removed ("8INx10IN"), except for paper, which keeps its text.
    static QString filmSizeField(const QString& filmSizeText);
    // The Film Size ID sent: the field in upper case ("8INX10IN"), or empty
    // for paper, which has no film size ID and leaves the size to the printer.
    static QString filmSizeId(const QString& filmSizeField);

    // A name the store can keep: not empty and without ";" (the list separator).
    static bool isUsableName(const QString& name);

    friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};

}  // namespace station
