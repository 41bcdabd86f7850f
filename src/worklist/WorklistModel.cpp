/*
 * Table model over a copy of the worklist entries, with one row per entry and one column per
 * WorklistEntry column. Cell texts and sort keys both come from WorklistEntry::column(). Header
 * texts start as built-in captions that setHeaders() may replace.
 */
#include "worklist/WorklistModel.h"

#include <algorithm>

namespace station {

WorklistModel::WorklistModel(QObject* parent) : QAbstractTableModel(parent)
{
    headers_ = {QStringLiteral("Time"),   QStringLiteral("Last Name"), QStringLiteral("First Name"),
                QStringLiteral("M.I."),   QStringLiteral("Date of Birth"), QStringLiteral("ID"),
                QStringLiteral("Sex"),    QStringLiteral("Accession"), QStringLiteral("Bodypart"),
                QStringLiteral("Study Description")};
}

void WorklistModel::setEntries(const QList<WorklistEntry>& entries)
{
    // A full reset, because the row count may change arbitrarily; the stored sort column is not
    // reapplied here.
    beginResetModel();
    entries_ = entries;
    endResetModel();
}

void WorklistModel::sortByColumn(int column)
{
    if (column < 0 || column >= WorklistEntry::ColumnCount)
        return;
    sortColumn_ = column;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Stable, so equal keys keep their current order. The comparison ignores case, so "smith" and
    // "Smith" tie.
    std::stable_sort(entries_.begin(), entries_.end(), [column](const WorklistEntry& a, const WorklistEntry& b) {
        return a.column(column).compare(b.column(column), Qt::CaseInsensitive) < 0;
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The requested order is ignored, so the view's sort always ends ascending.
void WorklistModel::sort(int column, Qt::SortOrder)
{
    sortByColumn(column);
}

void WorklistModel::setHeaders(const QStringList& headers)
{
    // Copies at most ten texts. A shorter list leaves the remaining headers as they were, and
    // extra texts are ignored.
    for (int c = 0; c < WorklistEntry::ColumnCount && c < headers.size(); ++c)
        headers_[c] = headers[c];
    emit headerDataChanged(Qt::Horizontal, 0, WorklistEntry::ColumnCount - 1);
}

int WorklistModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

int WorklistModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : WorklistEntry::ColumnCount;
}

QVariant WorklistModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size() || role != Qt::DisplayRole)
        return {};
    return entries_.at(index.row()).column(index.column());
}

QVariant WorklistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers_.value(section);
}

}  // namespace station
