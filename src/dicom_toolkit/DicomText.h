#pragma once

#include <QString>

namespace station {

// Texts as the value representations of DICOM attributes need them; one
// function a kind, so that an image reads the same whether it was created,
// saved back or sent.
class DicomText {
public:
    // A code string (CS): upper-case letters, digits, blank and underscore,
    // at most maxLength characters. German umlauts and ß are spelt out
    // ("Hüfte" -> "HUEFTE"), other accented letters lose their accent
    // ("Å" -> "A"), everything else becomes "_".
    static QString codeString(const QString& text, int maxLength = 16);
    // A date (DA, "yyyyMMdd") from the system's short date form, or from a
    // DICOM date already; "" when it is no date.
    static QString date(const QString& shortDate);
};

}  // namespace station
