#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace station {

// How values travel between the station and its SQLite files: dates and times
// as ISO texts that sort and compare correctly, names with a case-folded twin
// for comparisons without case, and the toolkit's date and time texts read
// leniently.
class DatabaseValues {
public:
    // Unicode case folding of a composed (NFC) name; a null text stays null.
    static QString fold(const QString& text);

    // Bound values: a text is never bound as NULL (an empty text stays empty);
    // an invalid date or time is bound as NULL.
    static QVariant text(const QString& value);
    static QVariant date(const QDate& value);          // "yyyy-MM-dd"
    static QVariant dateTime(const QDateTime& value);  // "yyyy-MM-dd HH:mm:ss"
    static QVariant time(const QTime& value);          // "HH:mm:ss"
    // A date used as a point in time is its midnight, as the date literals of
    // the station's statements always meant.
    static QVariant midnight(const QDate& value);

    // Read back; invalid when NULL or not in the stored form.
    static QDate toDate(const QVariant& value);
    static QDateTime toDateTime(const QVariant& value);
    static QTime toTime(const QVariant& value);

    // Date and time texts as images carry them: DICOM "yyyyMMdd" and
    // "HHmmss[.ffffff]", ISO forms, or the station's short date.
    static QDate parseDate(const QString& text);
    static QTime parseTime(const QString& text);

    // A LIKE pattern ("%" any characters, "_" one character) on a folded
    // column. When the pattern starts with literal characters, [low, high)
    // bounds the folded values it can match, so an index finds them.
    struct LikePattern {
        QString pattern;
        QString low;
        QString high;
        bool bounded() const { return !low.isEmpty(); }
    };
    static LikePattern likePattern(const QString& pattern);
    // The same for a NOCASE column (patient IDs): the pattern as typed, LIKE
    // folding ASCII letters only, and bounds that hold every match.
    static LikePattern nocaseLikePattern(const QString& pattern);
    // A full-text query for a trigram index that every value matching the
    // LIKE pattern satisfies: its literal runs of three or more characters,
    // each as a phrase. Empty when the pattern has no such run.
    static QString trigramQuery(const QString& likePattern);
};

}  // namespace station
