/*
 * Builds the optional tag frame and keeps its row list and entry boxes in step. Each row shows a
 * description and a value, with the "group|element" key held in column 0's user data. Clicking a
 * row copies it into the boxes and enables Save and Delete. The add button alternates between
 * clearing the boxes for a new row and appending the boxes as one. setRows() and rows() carry the
 * list in and out as DicomTagRow values, in list order.
 */
#include "database/widgets/OptionalTagsEditor.h"

#include "core/CaptionLoader.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace station {

OptionalTagsEditor::OptionalTagsEditor(QWidget* parent) : QGroupBox(QStringLiteral("Optional DICOM Tags"), parent)
{
    setObjectName(QStringLiteral("Frame1"));
    tagList = new QTreeWidget(this);
    tagList->setObjectName(QStringLiteral("lvTags"));
    tagList->setColumnCount(2);
    tagList->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Value")});
    tagList->setRootIsDecorated(false);
    tagList->header()->setStretchLastSection(true);
    const auto box = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    descriptionBox = box("txtDesc");
    groupNumberBox = box("txtGroup");
    elementNumberBox = box("txtElement");
    valueBox = box("txtValue");
    // Button object names double as caption keys in loadCaptions().
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    addButton = button("cmdAdd", "New");
    saveButton = button("cmdSave", "Save");
    deleteButton = button("cmdDelete", "Delete");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tagList, 1);
    auto* boxes = new QFormLayout;
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"lblDesc", descriptionBox}, {"lblGroup", groupNumberBox}, {"lblElement", elementNumberBox}, {"lblValue", valueBox}};
    const char* const defaults[] = {"Description", "Group", "Element", "Value"};
    // Labels are kept in labels_ so that loadCaptions() can retitle them by object name; each
    // label is buddied to its box.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(defaults[i]), this);
        label->setObjectName(QString::fromLatin1(fields[i].first));
        label->setBuddy(fields[i].second);
        labels_ << label;
        boxes->addRow(label, fields[i].second);
    }
    layout->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    layout->addLayout(buttons);

    connect(tagList, &QTreeWidget::itemClicked, this, &OptionalTagsEditor::takeSelectedRow);
    connect(addButton, &QPushButton::clicked, this, &OptionalTagsEditor::newOrAdd);
    connect(saveButton, &QPushButton::clicked, this, &OptionalTagsEditor::saveRow);
    connect(deleteButton, &QPushButton::clicked, this, &OptionalTagsEditor::deleteRow);
    // Save and Delete start disabled until a row is selected.
    saveButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

void OptionalTagsEditor::loadCaptions(LanguageTexts& texts)
{
    CaptionLoader captions(texts);
    captions.component(objectName(), [this](const QString& t) { setTitle(t); });
    // The add button keeps one caption per state; setAddState() picks between them.
    captions.component(QStringLiteral("cmdAdd.New"), [this](const QString& t) { newCaption_ = t; });
    captions.component(QStringLiteral("cmdAdd.Add"), [this](const QString& t) { addCaption_ = t; });
    for (QPushButton* b : {saveButton, deleteButton})
        captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
    for (QLabel* l : labels_)
        captions.title(l->objectName(), [l](const QString& t) { l->setText(t); });
    captions.title(QStringLiteral("lvTags.Column(1)"),
                   [this](const QString& t) { tagList->headerItem()->setText(0, t); });
    captions.title(QStringLiteral("lvTags.Column(2)"),
                   [this](const QString& t) { tagList->headerItem()->setText(1, t); });
    // Reapplies the current state, so the add button shows the newly loaded caption.
    setAddState(addState_);
}

QTreeWidgetItem* OptionalTagsEditor::item(const DicomTagRow& row)
{
    auto* item = new QTreeWidgetItem({row.description, row.value});
    // The key rides in column 0's user data, so rows() can return it without a visible column.
    item->setData(0, Qt::UserRole, row.key);
    return item;
}

void OptionalTagsEditor::setRows(const QList<DicomTagRow>& rows)
{
    // Replaces every row.
    tagList->clear();
    for (const DicomTagRow& row : rows)
        tagList->addTopLevelItem(item(row));
}

QList<DicomTagRow> OptionalTagsEditor::rows() const
{
    QList<DicomTagRow> rows;
    for (int i = 0; i < tagList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = tagList->topLevelItem(i);
        // Rows come back in list order as key, description and value; an item without key data
        // gives an empty key.
        rows << DicomTagRow{it->data(0, Qt::UserRole).toString(), it->text(0), it->text(1)};
    }
    return rows;
}

void OptionalTagsEditor::setAddState(AddState state)
{
    addState_ = state;
    addButton->setText(state == AddState::New ? newCaption_ : addCaption_);
}

void OptionalTagsEditor::clearBoxes()
{
    for (QLineEdit* b : {descriptionBox, groupNumberBox, elementNumberBox, valueBox})
        b->clear();
}

void OptionalTagsEditor::takeSelectedRow()
{
    QTreeWidgetItem* row = tagList->currentItem();
    // When no selected row is current, Save and Delete are disabled and the boxes are left as they
    // were.
    const bool selected = row && row->isSelected();
    saveButton->setEnabled(selected);
    deleteButton->setEnabled(selected);
    if (!selected)
        return;
    // Choosing a row ends any pending add, so the button goes back to New.
    setAddState(AddState::New);
    const QString key = row->data(0, Qt::UserRole).toString();
    descriptionBox->setText(row->text(0));
    valueBox->setText(row->text(1));
    // The key is split at the first "|": the group box gets the part before it, and the element
    // box gets everything after it.
    groupNumberBox->setText(key.section(QLatin1Char('|'), 0, 0));
    elementNumberBox->setText(key.section(QLatin1Char('|'), 1));
    valueBox->setFocus();
}

void OptionalTagsEditor::newOrAdd()
{
    // In the New state, the press only clears the boxes and the selection and switches to Add.
    if (addState_ == AddState::New) {
        clearBoxes();
        saveButton->setEnabled(false);
        deleteButton->setEnabled(false);
        tagList->clearSelection();
        tagList->setCurrentItem(nullptr);
        descriptionBox->setFocus();
        setAddState(AddState::Add);
        return;
    }
    // The second press appends a row unless group, description and element are all empty; a value
    // alone does not count. Either way, the button returns to New.
    if (!(groupNumberBox->text().isEmpty() && descriptionBox->text().isEmpty() && elementNumberBox->text().isEmpty())) {
        tagList->addTopLevelItem(item(DicomTagRow{groupNumberBox->text() + QLatin1Char('|') + elementNumberBox->text(),
                                                 descriptionBox->text(), valueBox->text()}));
        clearBoxes();
    }
    setAddState(AddState::New);
}

void OptionalTagsEditor::saveRow()
{
    QTreeWidgetItem* row = tagList->currentItem();
    if (!row || !row->isSelected())
        return;
    // Save rewrites the key and both texts of the selected row in place from the boxes.
    row->setData(0, Qt::UserRole, groupNumberBox->text() + QLatin1Char('|') + elementNumberBox->text());
    row->setText(0, descriptionBox->text());
    row->setText(1, valueBox->text());
}

void OptionalTagsEditor::deleteRow()
{
    QTreeWidgetItem* row = tagList->currentItem();
    if (!row || !row->isSelected())
        return;
    clearBoxes();
    // Deleting the item also takes it out of the list.
    delete row;
    saveButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

}  // namespace station
