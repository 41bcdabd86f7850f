#pragma once

#include <QByteArray>
#include <QString>

namespace station::gdt {

// The three character sets a GDT record may declare in field 9206:
// 1 the German 7-bit code (DIN 66003: "[\]{|}~@" stand for "ÄÖÜäöüß§"),
// 2 the 8-bit IBM code page 437, 3 ISO 8859 (read as 8859-15, which holds
// the letters of 8859-1 names and the Š/Ž/Œ that 8859-1 lacks).
class GdtCharset {
public:
    static bool isKnown(int code) { return code >= 1 && code <= 3; }
    // Throws StationError for bytes the set does not define.
    static QString decode(const QByteArray& bytes, int code);
};

}  // namespace station::gdt
