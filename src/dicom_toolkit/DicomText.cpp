/*
 * Turns user text into DICOM value forms. codeString maps free text onto the CS character set one
 * character at a time, and date accepts either a DICOM date or the system's short date and returns
 * DA.
 */
#include "dicom_toolkit/DicomText.h"

#include "core/DateTexts.h"

namespace station {

QString DicomText::codeString(const QString& text, int maxLength)
{
    QString out;
    // The text is trimmed and upper-cased before filtering, so "hüfte" meets the "Ü" case below
    // and gives "HUEFTE".
    for (const QChar c : text.trimmed().toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char(' ') || c == QLatin1Char('_')) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case 0x00C4:  // Ä
            out += QStringLiteral("AE");
            continue;
        case 0x00D6:  // Ö
            out += QStringLiteral("OE");
            continue;
        case 0x00DC:  // Ü
            out += QStringLiteral("UE");
            continue;
        case 0x00DF:  // ß (upper case leaves it)
        case 0x1E9E:  // ẞ
            out += QStringLiteral("SS");
            continue;
        default:
            break;
        }
        // An accented letter keeps its letter.
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
        const QChar base = decomposed.isEmpty() ? c : decomposed.front();
        out += base >= QLatin1Char('A') && base <= QLatin1Char('Z') ? base : QLatin1Char('_');
    }
    // The cut comes after spelling out, so an umlaut can push text past maxLength. Trimming
    // afterwards drops a blank left at the cut.
    return out.left(maxLength).trimmed();
}

QString DicomText::date(const QString& shortDate)
{
    const QString text = shortDate.trimmed();
    if (text.isEmpty())
        return {};
    // Any eight-character text that converts to a positive number is passed through unchecked, as
    // long as it is not "00000000", which gives 0. Anything else, including an invalid date, goes
    // through the short-date parser or comes back as "".
    if (text.size() == 8 && text.toLongLong() > 0)
        return text;  // already yyyyMMdd
    const QDate parsed = DateTexts::parseShortDate(text);
    return parsed.isValid() ? DateTexts::dicomDate(parsed) : QString();
}

}  // namespace station
