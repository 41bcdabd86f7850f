#include "output/PrinterEntry.h"

namespace station {

namespace {
const QString PaperText = QStringLiteral("Paper A3/A4");
}

const QStringList& PrinterEntry::filmSizes()
{
    static const QStringList list{QStringLiteral("8IN x 10IN"), QStringLiteral("10IN x 14IN"),
                                  QStringLiteral("14IN x 17IN"), PaperText};
    return list;
}

const QStringList& PrinterEntry::bitDepths()
{
    static const QStringList list{QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")};
    return list;
}

const QStringList& PrinterEntry::magnifications()
{
    static const QStringList list{QStringLiteral("NONE"), QStringLiteral("CUBIC"), QStringLiteral("LINEAR")};
    return list;
}

QString PrinterEntry::filmSizeField(const QString& filmSizeText)
{
    if (filmSizeText == PaperText)
        return filmSizeText;
    QString field = filmSizeText;
    field.remove(QLatin1Char(' '));
    return field;
}

QString PrinterEntry::filmSizeId(const QString& filmSizeField)
{
    // "PAPER A3/A4" is no DICOM film size ID (a code string knows no "/"):
    // printers refuse it, so the printer's own paper is used instead.
    if (filmSizeField.compare(PaperText, Qt::CaseInsensitive) == 0)
        return {};
    return filmSizeField.toUpper();
}

bool PrinterEntry::isUsableName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char(';'));
}

}  // namespace station
