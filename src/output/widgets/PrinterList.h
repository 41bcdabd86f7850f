#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "output/PrinterEntry.h"
#include "output/PrinterStore.h"

#include <QObject>
#include <QPointer>
#include <QTreeWidget>

namespace station {

// The printer list of the options dialog (seven columns: name, IP, port,
// AET, film size, bit, magnification) and its Add, Edit and Delete buttons.
// The list is stored at once by each button, not by the dialog's OK.
class PrinterList : public QObject {
    Q_OBJECT
public:
    PrinterList(QTreeWidget* view, const SettingsStore& store, LanguageTexts& texts, const Logger& logger,
                QWidget* dialogOwner);

    // One row per stored printer, in list order.
    void fill();
    // Writes the entry into the row; with save, "KeyNames" is rewritten
    // from the names of all rows in list order.
    void UpdatePrinterList(QTreeWidgetItem* row, const PrinterEntry& entry, bool save);
    PrinterEntry entryAt(const QTreeWidgetItem* row) const;

public slots:
    // The editor in add mode; a printer it stored becomes the last row. A
    // cancelled editor adds nothing.
    void add();
    // The editor on the selected row.
    void edit();
    // Removes the selected printer's keys and its row.
    void remove();

signals:
    void printersChanged();

private:
    void saveNames();

    QPointer<QTreeWidget> view_;
    PrinterStore printers_;
    LanguageTexts& texts_;
    const Logger& logger_;
    QPointer<QWidget> owner_;
};

}  // namespace station
