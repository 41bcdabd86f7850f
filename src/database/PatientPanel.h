#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>

namespace station {

class LanguageTexts;

// The eight rows of the current patient as the main window's ListView1 shows
// them: column 0 the value, column 1 the label (the view puts the label
// first). The values are the authoritative copy of the current patient.
// Rows are numbered 1 to 8.
class PatientPanel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Row {
        LastName = 1,
        PatientID,
        FirstName,
        BirthDate,
        Sex,
        AccessionNumber,
        BodyPart,
        StudyDescription,
    };
    static constexpr int RowCount = 8;
    enum Column { ValueColumn = 0, LabelColumn = 1 };

    explicit PatientPanel(QObject* parent = nullptr);

    QString value(int row) const;
    void setValue(int row, const QString& value);
    QString label(int row) const;
    void setLabel(int row, const QString& label);

    // Every value becomes "".
    void clear();

    // The title text key of a row's label; with "GUI"/"PatientCaptions" = 1
    // rows 1 and 3 take the "PAT" keys.
    static QString labelKey(int row, int patientCaptions);
    // Reads the eight labels, opening the language connection around them.
    void loadLabels(LanguageTexts& texts, int patientCaptions);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    static int slot(int row);

    std::array<QString, RowCount> values_;
    std::array<QString, RowCount> labels_;
};

}  // namespace station
