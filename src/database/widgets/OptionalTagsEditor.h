#pragma once

#include "core/DicomTagRow.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTreeWidget>

namespace station {

class LanguageTexts;

// The patient dialog's frame of optional DICOM tags (Frame1): the user's own
// attributes written into every new image, edited here and saved with the
// patient. Rows show the description and value; the key (group "|" element)
// goes with each row. cmdAdd alternates between "New" (empty the boxes for a
// new row) and "Add" (append the boxes as a row).
class OptionalTagsEditor : public QGroupBox {
    Q_OBJECT
public:
    enum class AddState { New, Add };

    explicit OptionalTagsEditor(QWidget* parent = nullptr);

    QTreeWidget* tagList = nullptr;
    QLineEdit* descriptionBox = nullptr;
    QLineEdit* groupNumberBox = nullptr;
    QLineEdit* elementNumberBox = nullptr;
    QLineEdit* valueBox = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;

    void setRows(const QList<DicomTagRow>& rows);
    QList<DicomTagRow> rows() const;
    AddState addState() const { return addState_; }
    // Captions of the frame, its buttons and box labels.
    void loadCaptions(LanguageTexts& texts);

    void takeSelectedRow();
    void newOrAdd();
    void saveRow();
    void deleteRow();

private:
    void setAddState(AddState state);
    void clearBoxes();
    static QTreeWidgetItem* item(const DicomTagRow& row);

    AddState addState_ = AddState::New;
    QString newCaption_ = QStringLiteral("New");
    QString addCaption_ = QStringLiteral("Add");
    QList<QLabel*> labels_;
};

}  // namespace station
