/*
 * Holds the value and label texts of the current patient's eight rows as a two-column table model.
 * The 1-based row numbers of the Row enum are turned into 0-based array slots by slot, and every
 * setter and bulk update emits dataChanged for the cells it touched so an attached view repaints
 * them.
 */
#include "database/PatientPanel.h"

#include "core/LanguageTexts.h"
#include "core/StationError.h"

namespace station {

PatientPanel::PatientPanel(QObject* parent) : QAbstractTableModel(parent)
{
    // Both arrays start as empty, non-null strings, the same form that setValue stores.
    values_.fill(QStringLiteral(""));
    labels_.fill(QStringLiteral(""));
}

int PatientPanel::slot(int row)
{
    // Row 0 or 9 throws SubscriptOutOfRange; row 1 maps to slot 0 and row 8 to slot 7.
    if (row < 1 || row > RowCount)
        throw StationError(StationError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return row - 1;
}

QString PatientPanel::value(int row) const
{
    return values_[slot(row)];
}

void PatientPanel::setValue(int row, const QString& value)
{
    const int i = slot(row);
    // A null text is stored as the empty text, so value never hands out a null string.
    const QString text = value.isNull() ? QStringLiteral("") : value;
    if (values_[i] == text)
        return;
    values_[i] = text;
    emit dataChanged(index(i, ValueColumn), index(i, ValueColumn));
}

QString PatientPanel::label(int row) const
{
    return labels_[slot(row)];
}

void PatientPanel::setLabel(int row, const QString& label)
{
    const int i = slot(row);
    labels_[i] = label;
    emit dataChanged(index(i, LabelColumn), index(i, LabelColumn));
}

void PatientPanel::clear()
{
    values_.fill(QStringLiteral(""));
    emit dataChanged(index(0, ValueColumn), index(RowCount - 1, ValueColumn));
}

QString PatientPanel::labelKey(int row, int patientCaptions)
{
    // Called only for its range check, so a row outside 1 to 8 throws before any key is built.
    slot(row);
    QString key = QStringLiteral("ListView1.Item(%1)").arg(row);
    // For example row 3 with patientCaptions 1 gives "ListView1.Item(3)PAT", while row 2 stays
    // "ListView1.Item(2)" whatever the setting.
    if (patientCaptions == 1 && (row == LastName || row == FirstName))
        key += QStringLiteral("PAT");
    return key;
}

void PatientPanel::loadLabels(LanguageTexts& texts, int patientCaptions)
{
    texts.open();
    for (int row = 1; row <= RowCount; ++row)
        labels_[row - 1] = texts.TitleText(labelKey(row, patientCaptions));
    texts.close();
    emit dataChanged(index(0, LabelColumn), index(RowCount - 1, LabelColumn));
}

int PatientPanel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount;
}

int PatientPanel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PatientPanel::data(const QModelIndex& index, int role) const
{
    // Only the display and tooltip roles carry text; other roles, invalid indexes and rows past
    // the eighth get an empty QVariant.
    if (!index.isValid() || index.row() >= RowCount || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return index.column() == ValueColumn ? values_[index.row()] : labels_[index.row()];
}

}  // namespace station
