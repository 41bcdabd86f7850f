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
    lvTags = new QTreeWidget(this);
    lvTags->setObjectName(QStringLiteral("lvTags"));
    lvTags->setColumnCount(2);
    lvTags->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Value")});
    lvTags->setRootIsDecorated(false);
    lvTags->header()->setStretchLastSection(true);
    const auto box = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    txtDesc = box("txtDesc");
    txtGroup = box("txtGroup");
    txtElement = box("txtElement");
    txtValue = box("txtValue");
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdAdd = button("cmdAdd", "New");
    cmdSave = button("cmdSave", "Save");
    cmdDelete = button("cmdDelete", "Delete");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvTags, 1);
    auto* boxes = new QFormLayout;
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"lblDesc", txtDesc}, {"lblGroup", txtGroup}, {"lblElement", txtElement}, {"lblValue", txtValue}};
    const char* const defaults[] = {"Description", "Group", "Element", "Value"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(defaults[i]), this);
        label->setObjectName(QString::fromLatin1(fields[i].first));
        label->setBuddy(fields[i].second);
        labels_ << label;
        boxes->addRow(label, fields[i].second);
    }
    layout->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdDelete);
    layout->addLayout(buttons);

    connect(lvTags, &QTreeWidget::itemClicked, this, &OptionalTagsEditor::lvTags_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &OptionalTagsEditor::cmdAdd_Click);
    connect(cmdSave, &QPushButton::clicked, this, &OptionalTagsEditor::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &OptionalTagsEditor::cmdDelete_Click);
    cmdSave->setEnabled(false);
    cmdDelete->setEnabled(false);
}

void OptionalTagsEditor::loadCaptions(LanguageTexts& texts)
{
    CaptionLoader captions(texts);
    captions.component(objectName(), [this](const QString& t) { setTitle(t); });
    captions.component(QStringLiteral("cmdAdd.New"), [this](const QString& t) { newCaption_ = t; });
    captions.component(QStringLiteral("cmdAdd.Add"), [this](const QString& t) { addCaption_ = t; });
    for (QPushButton* b : {cmdSave, cmdDelete})
        captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
    for (QLabel* l : labels_)
        captions.title(l->objectName(), [l](const QString& t) { l->setText(t); });
    captions.title(QStringLiteral("lvTags.Column(1)"),
                   [this](const QString& t) { lvTags->headerItem()->setText(0, t); });
    captions.title(QStringLiteral("lvTags.Column(2)"),
                   [this](const QString& t) { lvTags->headerItem()->setText(1, t); });
    setAddState(addState_);
}

QTreeWidgetItem* OptionalTagsEditor::item(const DicomTagRow& row)
{
    auto* item = new QTreeWidgetItem({row.description, row.value});
    item->setData(0, Qt::UserRole, row.key);
    return item;
}

void OptionalTagsEditor::setRows(const QList<DicomTagRow>& rows)
{
    lvTags->clear();
    for (const DicomTagRow& row : rows)
        lvTags->addTopLevelItem(item(row));
}

QList<DicomTagRow> OptionalTagsEditor::rows() const
{
    QList<DicomTagRow> rows;
    for (int i = 0; i < lvTags->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lvTags->topLevelItem(i);
        rows << DicomTagRow{it->data(0, Qt::UserRole).toString(), it->text(0), it->text(1)};
    }
    return rows;
}

void OptionalTagsEditor::setAddState(AddState state)
{
    addState_ = state;
    cmdAdd->setText(state == AddState::New ? newCaption_ : addCaption_);
}

void OptionalTagsEditor::clearBoxes()
{
    for (QLineEdit* b : {txtDesc, txtGroup, txtElement, txtValue})
        b->clear();
}

void OptionalTagsEditor::lvTags_Click()
{
    QTreeWidgetItem* row = lvTags->currentItem();
    const bool selected = row && row->isSelected();
    cmdSave->setEnabled(selected);
    cmdDelete->setEnabled(selected);
    if (!selected)
        return;
    setAddState(AddState::New);
    const QString key = row->data(0, Qt::UserRole).toString();
    txtDesc->setText(row->text(0));
    txtValue->setText(row->text(1));
    txtGroup->setText(key.section(QLatin1Char('|'), 0, 0));
    txtElement->setText(key.section(QLatin1Char('|'), 1));
    txtValue->setFocus();
}

void OptionalTagsEditor::cmdAdd_Click()
{
    if (addState_ == AddState::New) {
        clearBoxes();
        cmdSave->setEnabled(false);
        cmdDelete->setEnabled(false);
        lvTags->clearSelection();
        lvTags->setCurrentItem(nullptr);
        txtDesc->setFocus();
        setAddState(AddState::Add);
        return;
    }
    if (!(txtGroup->text().isEmpty() && txtDesc->text().isEmpty() && txtElement->text().isEmpty())) {
        lvTags->addTopLevelItem(item(DicomTagRow{txtGroup->text() + QLatin1Char('|') + txtElement->text(),
                                                 txtDesc->text(), txtValue->text()}));
        clearBoxes();
    }
    setAddState(AddState::New);
}

void OptionalTagsEditor::cmdSave_Click()
{
    QTreeWidgetItem* row = lvTags->currentItem();
    if (!row || !row->isSelected())
        return;
    row->setData(0, Qt::UserRole, txtGroup->text() + QLatin1Char('|') + txtElement->text());
    row->setText(0, txtDesc->text());
    row->setText(1, txtValue->text());
}

void OptionalTagsEditor::cmdDelete_Click()
{
    QTreeWidgetItem* row = lvTags->currentItem();
    if (!row || !row->isSelected())
        return;
    clearBoxes();
    delete row;
    cmdSave->setEnabled(false);
    cmdDelete->setEnabled(false);
}

}  // namespace station
