#pragma once

#include "database/BrowserRow.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace station {

// The rows of the database browser's list (lvDatabase) and their order.
// Columns: the ID, last name, first name and date (birth date or study
// date), keyed "ID", "LastName", "FirstName" and "StudyDate". A row's tool
// tip is its study UID. Sorting a column compares its texts as the column's
// kind asks: names as text, IDs as numbers (an ID that is no number keeps its
// text, after the numbers), dates by time; every sort reverses the order of
// the one before, whatever the column.
class DatabaseBrowserModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IdColumn = 0, LastNameColumn, FirstNameColumn, DateColumn, ColumnCount };
    static const QStringList ColumnKeys;

    explicit DatabaseBrowserModel(QObject* parent = nullptr);

    void clear();
    void appendRows(const BrowserRows& rows);
    const BrowserRow& row(int index) const { return rows_.at(index); }
    const BrowserRows& rows() const { return rows_; }

    void setColumnTitle(int column, const QString& title);
    QString columnTitle(int column) const { return titles_.value(column); }

    // lvDatabase_ColumnClick: false for a column that is not sorted.
    bool sortByColumn(int column);
    Qt::SortOrder sortOrder() const { return order_; }

    // The key a row's column text sorts by: for numbers thirty integer and
    // thirty decimal digits, for dates one that sorts by time.
    static QString numberKey(const QString& text);
    static QString dateKey(const BrowserRow& row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const BrowserRow& row, int column) const;

    BrowserRows rows_;
    QStringList titles_;
    // Every sort reverses it; the first sort is ascending.
    Qt::SortOrder order_ = Qt::DescendingOrder;
};

}  // namespace station
