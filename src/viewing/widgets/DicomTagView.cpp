/*
 * A two-column tree over a DicomTagList with a line edit below it. Releasing the mouse on the list
 * copies the selected row's value into the edit. Every change in the edit is written back to both
 * the list and the tree row with the same index. The filter on the tree's viewport is how the
 * release reaches lvTags_MouseUp.
 */
#include "viewing/widgets/DicomTagView.h"

#include <QEvent>
#include <QHeaderView>
#include <QVBoxLayout>

namespace station {

DicomTagView::DicomTagView(DicomTagList& tags, QWidget* parent) : QWidget(parent), tags_(tags)
{
    setObjectName(QStringLiteral("DicomTagView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lvTags = new QTreeWidget(this);
    lvTags->setObjectName(QStringLiteral("lvTags"));
    lvTags->setColumnCount(2);
    lvTags->setRootIsDecorated(false);
    lvTags->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTags->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Value")});
    lvTags->header()->setStretchLastSection(false);
    // The filter is installed on the viewport because the viewport, not the tree, gets the mouse
    // events.
    lvTags->viewport()->installEventFilter(this);
    txtEditTag = new QLineEdit(this);
    txtEditTag->setObjectName(QStringLiteral("txtEditTag"));
    layout->addWidget(lvTags, 1);
    layout->addWidget(txtEditTag);
    connect(txtEditTag, &QLineEdit::textChanged, this, &DicomTagView::txtEditTag_Change);
}

void DicomTagView::setColumnTitles(const QString& description, const QString& value)
{
    lvTags->setHeaderLabels({description, value});
}

void DicomTagView::showRows()
{
    lvTags->clear();
    for (const DicomTagList::Row& row : tags_.rows()) {
        auto* item = new QTreeWidgetItem(lvTags, {row.description, row.value});
        // Rows are added in list order, so a top-level index is also an index into tags_.rows().
        // This holds as long as showRows ran after the list last changed.
        item->setData(0, Qt::UserRole, row.key);
    }
}

int DicomTagView::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = lvTags->selectedItems();
    return selected.isEmpty() ? -1 : lvTags->indexOfTopLevelItem(selected.first());
}

void DicomTagView::lvTags_MouseUp()
{
    const int row = selectedRow();
    // Guards against a selection left over from before the list shrank.
    if (row < 0 || row >= tags_.rows().size())
        return;
    // setText fires textChanged, so txtEditTag_Change writes this same value back to the row.
    txtEditTag->setText(tags_.rows()[row].value);
    txtEditTag->selectAll();
    txtEditTag->setFocus();
}

void DicomTagView::txtEditTag_Change(const QString& text)
{
    const int row = selectedRow();
    if (row < 0 || row >= tags_.rows().size())
        return;
    tags_.setValue(row, text);
    // Keeps the visible value in step with the list without rebuilding the tree.
    lvTags->topLevelItem(row)->setText(1, text);
}

bool DicomTagView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvTags->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The list selects on the press; the value follows once the press is handled.
        const bool handled = QWidget::eventFilter(watched, event);
        lvTags_MouseUp();
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

void DicomTagView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each column gets half the viewport width. With the last-section stretch turned off, these
    // widths stay exactly as set.
    const int half = lvTags->viewport()->width() / 2;
    lvTags->setColumnWidth(0, half);
    lvTags->setColumnWidth(1, half);
}

}  // namespace station
