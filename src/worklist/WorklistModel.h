#pragma once

#include "worklist/WorklistEntry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace station {

// The rows of the worklist window. Sorting is always ascending, by the text
// of one column without regard to case; rows that compare equal keep their
// order, so local appointments stay ahead of node entries of the same time.
class WorklistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WorklistModel(QObject* parent = nullptr);

    const QList<WorklistEntry>& entries() const { return entries_; }
    const WorklistEntry& entry(int row) const { return entries_.at(row); }
    void setEntries(const QList<WorklistEntry>& entries);
    void clear() { setEntries({}); }

    int sortColumn() const { return sortColumn_; }
    void sortByColumn(int column);

    // Header texts of the ten columns.
    void setHeaders(const QStringList& headers);
    QString header(int column) const { return headers_.value(column); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QList<WorklistEntry> entries_;
    QStringList headers_;
    int sortColumn_ = WorklistEntry::Time;
};

}  // namespace station
