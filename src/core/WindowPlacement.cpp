/*
 * Stores a window's placement as the text "Left,Top,Width,Height" under Position/<window name>.
 * Loading converts each part with SettingsStore::toInt, so parts are rounded and "True" counts as
 * -1. A part that cannot be used stays 0 and gets one error-log line.
 */
#include "core/WindowPlacement.h"

#include "core/StationError.h"

#include <QStringList>

namespace station {

WindowPlacement WindowPlacement::LoadWindowPlacement(const SettingsStore& store, const Logger& logger,
                                                     const QString& windowName)
{
    WindowPlacement p;
    const QString text = store.text(QStringLiteral("Position"), windowName, QString());
    // With nothing stored, all four fields stay 0, so hasSize() is false and the window keeps its
    // design size.
    if (text.isEmpty())
        return p;
    const QStringList parts = text.split(QLatin1Char(','));
    qint32* targets[] = {&p.Left, &p.Top, &p.Width, &p.Height};
    for (int i = 0; i < 4; ++i) {
        // A part that is missing or not a number is logged; the rest still count.
        const auto value = i < parts.size() ? SettingsStore::toInt(parts[i]) : std::nullopt;
        if (value)
            *targets[i] = *value;
        else
            logger.logError(i < parts.size() ? StationError::TypeMismatch : StationError::SubscriptOutOfRange,
                            i < parts.size() ? QStringLiteral("Type mismatch")
                                             : QStringLiteral("Subscript out of range"),
                            QStringLiteral("Global GetWindowSettings"));
        // Only the first missing part is logged; parts after the fourth are never read.
        if (i >= parts.size())
            break;  // one failure ends the reading, as the original did on the missing part
    }
    return p;
}

void WindowPlacement::SaveWindowPlacement(const SettingsStore& store, const QString& windowName, qint32 left,
                                          qint32 top, qint32 width, qint32 height)
{
    // The four integers are written in decimal, which LoadWindowPlacement reads back unchanged.
    store.setText(QStringLiteral("Position"), windowName,
                  QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height));
}

}  // namespace station
