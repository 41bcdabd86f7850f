/*
 * Keeps a tree widget's rows and the printer store in step. Each row shows one PrinterEntry across
 * seven columns. Add, Edit and Delete change the store at once, then rewrite the names list from
 * the rows in their shown order. Entries are edited in an EditPrinterForm, and rows are turned
 * back into entries by matching their texts against the entry's value lists.
 */
#include "output/widgets/PrinterList.h"

#include "output/widgets/EditPrinterForm.h"

namespace station {

namespace {
// The column order matches the texts written in UpdatePrinterList, and entryAt reads by these
// indices, so both must change together.
enum Column { Name, Ip, Port, AeTitle, FilmSize, Bit, Magnification };
}

PrinterList::PrinterList(QTreeWidget* view, const SettingsStore& store, LanguageTexts& texts, const Logger& logger,
                         QWidget* dialogOwner)
    : QObject(view), view_(view), printers_(store), texts_(texts), logger_(logger), owner_(dialogOwner)
{
}

void PrinterList::fill()
{
    view_->clear();
    for (const QString& name : printers_.names())
        UpdatePrinterList(new QTreeWidgetItem(view_), printers_.read(name), false);
}

void PrinterList::UpdatePrinterList(QTreeWidgetItem* row, const PrinterEntry& entry, bool save)
{
    // A null row or an entry without a name leaves the row as it was, yet save still rewrites the
    // names.
    if (row && !entry.name.isEmpty()) {
        const QStringList texts{entry.name,          entry.ip,           entry.port,
                                entry.aeTitle,       entry.filmSizeText(), entry.bitDepthText(),
                                entry.magnificationText()};
        for (int column = 0; column < texts.size(); ++column)
            row->setText(column, texts[column]);
    }
    if (save)
        saveNames();
}

PrinterEntry PrinterList::entryAt(const QTreeWidgetItem* row) const
{
    PrinterEntry entry;
    if (!row)
        return entry;
    entry.name = row->text(Name);
    entry.ip = row->text(Ip);
    entry.port = row->text(Port);
    entry.aeTitle = row->text(AeTitle);
    // A text that is not found in its list gives -1.
    entry.filmSize = int(PrinterEntry::filmSizes().indexOf(row->text(FilmSize)));
    entry.bitDepth = int(PrinterEntry::bitDepths().indexOf(row->text(Bit)));
    entry.magnification = int(PrinterEntry::magnifications().indexOf(row->text(Magnification)));
    return entry;
}

void PrinterList::saveNames()
{
    QStringList names;
    for (int i = 0; i < view_->topLevelItemCount(); ++i)
        names << view_->topLevelItem(i)->text(Name);
    printers_.setNames(names);
    emit printersChanged();
}

void PrinterList::add()
{
    EditPrinterForm editor(EditPrinterForm::Mode::Add, printers_, texts_, logger_, PrinterEntry(), owner_);
    if (editor.exec() != QDialog::Accepted)
        return;
    UpdatePrinterList(new QTreeWidgetItem(view_), editor.entry(), true);
}

void PrinterList::edit()
{
    QTreeWidgetItem* row = view_->currentItem();
    if (!row)
        return;
    EditPrinterForm editor(EditPrinterForm::Mode::Edit, printers_, texts_, logger_, entryAt(row), owner_);
    if (editor.exec() != QDialog::Accepted)
        return;
    UpdatePrinterList(row, editor.entry(), true);
}

void PrinterList::remove()
{
    QTreeWidgetItem* row = view_->currentItem();
    if (!row)
        return;
    printers_.removeEntry(row->text(Name));
    // Deleting the item takes it out of the view, so the saveNames call that follows no longer
    // lists the name.
    delete row;
    saveNames();
}

}  // namespace station
