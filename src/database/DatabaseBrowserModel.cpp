/*
 * Holds the browser's rows in one list, which searches fill by appended parts and column clicks
 * reorder in place. A sort builds a key for each row, stable-sorts pairs of key and row, and
 * writes the rows back between the layout signals that a view expects around a reorder. The
 * headers show titles_, and the cells show text() with the study UID as tool tip.
 */
#include "database/DatabaseBrowserModel.h"

#include <algorithm>

namespace station {

// Listed in the order of the Column enum.
const QStringList DatabaseBrowserModel::ColumnKeys{QStringLiteral("ID"), QStringLiteral("LastName"),
                                                    QStringLiteral("FirstName"), QStringLiteral("StudyDate")};

DatabaseBrowserModel::DatabaseBrowserModel(QObject* parent)
    : QAbstractTableModel(parent),
      titles_{QStringLiteral("ID"), QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Date")}
{
}

void DatabaseBrowserModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void DatabaseBrowserModel::appendRows(const BrowserRows& rows)
{
    if (rows.isEmpty())
        return;
    // New rows go after the existing ones: with 4000 rows held and a part of 2000, rows 4000 to
    // 5999 are announced.
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_ += rows;
    endInsertRows();
}

void DatabaseBrowserModel::setColumnTitle(int column, const QString& title)
{
    // An out-of-range column or an unchanged title changes nothing, so the header repaints only on
    // a real change.
    if (column < 0 || column >= ColumnCount || titles_[column] == title)
        return;
    titles_[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString DatabaseBrowserModel::numberKey(const QString& text)
{
    // The whole part is padded on the left and the fraction on the right to 30 digits each, so
    // text order becomes numeric order. "7.5" becomes 29 zeros and "7", then ".5" and 29 zeros,
    // while "42" becomes 28 zeros and "42", then "." and 30 zeros; the first sorts before the
    // second.
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    const auto digitsOnly = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    // No whole part (".5"), a sign, a letter, a second dot or more than 30 digits on either side
    // returns the original, untrimmed text.
    if (whole.isEmpty() || whole.size() > 30 || fraction.size() > 30 || !digitsOnly(whole) || !digitsOnly(fraction))
        return text;
    return whole.rightJustified(30, QLatin1Char('0')) + QLatin1Char('.') + fraction.leftJustified(30, QLatin1Char('0'));
}

// A stored study date, "yyyy-MM-dd HH:mm:ss", already sorts by time as text. A birth date becomes
// its Julian day padded to 12 digits, with 2000-01-01 giving "000002451545". An invalid date gets
// the empty key, which sorts first when ascending.
QString DatabaseBrowserModel::dateKey(const BrowserRow& row)
{
    // A stored study date sorts as it is; a birth date by its day count.
    if (row.study)
        return row.studyDate;
    if (!row.birthdate.isValid())
        return QString();
    return QStringLiteral("%1").arg(row.birthdate.toJulianDay(), 12, 10, QLatin1Char('0'));
}

bool DatabaseBrowserModel::sortByColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return false;
    // The order flips on every call, whichever column is chosen: the first click sorts ascending,
    // and a click on another column next sorts that one descending.
    order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    QList<std::pair<QString, BrowserRow>> keyed;
    keyed.reserve(rows_.size());
    for (const BrowserRow& r : rows_) {
        const QString key = column == DateColumn ? dateKey(r)
                            : column == IdColumn ? numberKey(r.patientId)
                                                 : text(r, column);
        keyed.append({key, r});
    }
    const bool ascending = order_ == Qt::AscendingOrder;
    // Keys compare case-insensitively, and rows with equal keys keep their present relative order
    // in either direction.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        const int c = QString::compare(a.first, b.first, Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });
    // Rows are only reordered between the two signals, never added or removed.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (qsizetype i = 0; i < rows_.size(); ++i)
        rows_[i] = std::move(keyed[i].second);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

QString DatabaseBrowserModel::text(const BrowserRow& row, int column) const
{
    switch (column) {
    case IdColumn:
        return row.patientId;
    case LastNameColumn:
        return row.lastName;
    case FirstNameColumn:
        return row.firstName;
    case DateColumn:
        return row.dateText();
    default:
        return {};
    }
}

int DatabaseBrowserModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would be a child level, which this flat table lacks.
    return parent.isValid() ? 0 : int(rows_.size());
}

int DatabaseBrowserModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DatabaseBrowserModel::data(const QModelIndex& index, int role) const
{
    // An index past the end yields no data.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const BrowserRow& r = rows_[index.row()];
    if (role == Qt::DisplayRole)
        return text(r, index.column());
    if (role == Qt::ToolTipRole)
        return r.studyUid.isEmpty() ? QVariant() : QVariant(r.studyUid);
    return {};
}

QVariant DatabaseBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles come from titles_; everything else is left to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace station
