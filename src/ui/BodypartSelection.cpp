/*
 * Keeps a combo box and a list widget holding the same body-part names at the same indices, so one
 * index names the same entry in both. A pick in the box goes through boxPicked, which moves the
 * list row. A pick in the list goes through listPicked, which moves the box with the box's signal
 * blocked. Either way, the index is written to the settings and to the settings store. load, add
 * and removeAt change both widgets with signals blocked, so filling or editing the lists is never
 * taken for a user pick.
 */
#include "ui/BodypartSelection.h"

#include "core/BodypartCatalog.h"

#include <QSignalBlocker>

namespace station {

BodypartSelection::BodypartSelection(StationContext& context, QComboBox* cmbBodypart, QListWidget* lstBodypart,
                                     QLabel* lblCurFilter, QAbstractButton* cmdListUp, QAbstractButton* cmdListDown,
                                     QObject* parent)
    : QObject(parent), ctx_(context), box_(cmbBodypart), list_(lstBodypart), label_(lblCurFilter)
{
    connect(cmbBodypart, &QComboBox::currentIndexChanged, this, &BodypartSelection::boxPicked);
    connect(lstBodypart, &QListWidget::currentRowChanged, this, &BodypartSelection::listPicked);
    connect(cmdListUp, &QAbstractButton::clicked, this, &BodypartSelection::stepUp);
    connect(cmdListDown, &QAbstractButton::clicked, this, &BodypartSelection::stepDown);
}

void BodypartSelection::load(const QStringList& parts)
{
    // Without the blockers, clear and the refill would reach boxPicked and listPicked and store
    // indices from the middle of the refill.
    const QSignalBlocker blockBox(box_.data());
    const QSignalBlocker blockList(list_.data());
    box_->clear();
    list_->clear();
    box_->addItems(parts);
    list_->addItems(parts);
    const int index = BodypartCatalog::initialSelection(ctx_.settings.BodypartIndex, int(parts.size()));
    box_->setCurrentIndex(index);
    list_->setCurrentRow(index);
    // A negative index leaves the label empty and the settings index unchanged.
    label_->setText(index >= 0 ? parts.at(index) : QString());
    if (index >= 0)
        ctx_.settings.BodypartIndex = qint16(index);
}

void BodypartSelection::stepUp()
{
    // Only the box is moved; boxPicked then carries the step to the list and stores it.
    if (box_->currentIndex() > 0)
        box_->setCurrentIndex(box_->currentIndex() - 1);
}

void BodypartSelection::stepDown()
{
    if (box_->currentIndex() + 1 < box_->count())
        box_->setCurrentIndex(box_->currentIndex() + 1);
}

void BodypartSelection::boxPicked(int index)
{
    // The box's moves while the form loads are ignored, and so is the -1 a cleared box reports, so
    // neither overwrites the stored index.
    if (ctx_.FormLoading || index < 0)
        return;
    ctx_.settings.BodypartIndex = qint16(index);
    // This call is not blocked, so listPicked runs too: it sets the label and stores the same
    // index a second time.
    list_->setCurrentRow(index);  // the list follows and shows the pick in its label
    store(index);
}

QString BodypartSelection::selectedBodypart() const
{
    // The list's current item comes first. The box's text is used only when the list has no
    // current item or is gone.
    const QListWidgetItem* item = list_ ? list_->currentItem() : nullptr;
    return item ? item->text() : (box_ ? box_->currentText() : QString());
}

QStringList BodypartSelection::parts() const
{
    QStringList names;
    for (int i = 0; box_ && i < box_->count(); ++i)
        names << box_->itemText(i);
    return names;
}

void BodypartSelection::add(const QString& name)
{
    const QSignalBlocker blockBox(box_.data());
    const QSignalBlocker blockList(list_.data());
    box_->addItem(name);
    list_->addItem(name);
}

void BodypartSelection::removeAt(int index)
{
    if (index < 0 || index >= box_->count())
        return;
    // The selection is kept by name because removal shifts every later index. Example: with A, B,
    // C and C selected, removing 0 leaves C at 1, and findText finds it there.
    const QString kept = selectedBodypart();
    {
        const QSignalBlocker blockBox(box_.data());
        const QSignalBlocker blockList(list_.data());
        box_->removeItem(index);
        // takeItem hands the item over to the caller, so it is deleted here. The box removes its
        // own entry.
        delete list_->takeItem(index);
    }
    const int now = box_->findText(kept);
    // The removed one was selected: the first entry, as at a start without a stored index.
    const int selected = now >= 0 ? now : (box_->count() > 0 ? 0 : -1);
    {
        const QSignalBlocker blockBox(box_.data());
        const QSignalBlocker blockList(list_.data());
        box_->setCurrentIndex(selected);
        list_->setCurrentRow(selected);
    }
    // The signals were blocked, so the label, the settings index and the store are updated here by
    // hand. An emptied list only clears the label.
    label_->setText(selected >= 0 ? box_->itemText(selected) : QString());
    if (selected >= 0) {
        ctx_.settings.BodypartIndex = qint16(selected);
        store(selected);
    }
}

void BodypartSelection::listPicked(int row)
{
    if (row < 0)
        return;
    // The row comes from currentRowChanged and is not negative, so item(row) exists in the list.
    label_->setText(list_->item(row)->text());
    {
        // A tap in the touch list is the station's selection: the box shows it too.
        const QSignalBlocker quiet(box_.data());
        box_->setCurrentIndex(row);
    }
    ctx_.settings.BodypartIndex = qint16(row);
    store(row);
}

void BodypartSelection::store(int index)
{
    ctx_.store.setText(QStringLiteral("Default"), QStringLiteral("BodypartIndex"), QString::number(index));
}

}  // namespace station
