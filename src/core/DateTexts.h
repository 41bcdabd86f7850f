#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace station {

// Date and time texts in the station's regional format. The short date is the
// one shown for birth dates; the general date is "short date + blank + long
// time" (only the date at exactly midnight), as log lines carry it.
class DateTexts {
public:
    static QString shortDate(const QDate& date);
    static QString longTime(const QTime& time);
    static QString generalDate(const QDateTime& when);
    // Fourteen digits yyyyMMddHHmmss, used in rotated log names.
    static QString fileTimestamp(const QDateTime& when);
    // Reads a short date text back; invalid QDate when it is not one.
    static QDate parseShortDate(const QString& text);
    // DICOM forms of new images.
    static QString dicomDate(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")); }
    static QString dicomTime(const QTime& time) { return time.toString(QStringLiteral("HHmmss")); }
};

}  // namespace station
