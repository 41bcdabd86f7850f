#include "worklist/IncomingText.h"

namespace station {

QString IncomingText::bounded(const QString& text, int maxLength)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxLength));
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            continue;
        if (out.size() == maxLength)
            break;
        out += c;
    }
    // Never half of a character beyond the basic plane.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out.trimmed();
}

}  // namespace station
