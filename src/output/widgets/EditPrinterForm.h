#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "output/PrinterEntry.h"
#include "output/PrinterStore.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace station {

// The printer editor of the options dialog: name, address, port and AE
// title of a DICOM printer with its film size, bit depth and magnification.
// OK stores the entry under its name (a renamed entry leaves its old name);
// a field left empty, a name with ";" or one another printer has, or a port
// outside 1 to 65535 turns red and nothing is stored.
class EditPrinterForm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add = 1, Edit = 2 };

    // In edit mode the fields start from edited.
    EditPrinterForm(Mode mode, const PrinterStore& printers, LanguageTexts& texts, const Logger& logger,
                    const PrinterEntry& edited = PrinterEntry(), QWidget* parent = nullptr);

    QLineEdit* nameEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* portEdit = nullptr;
    QLineEdit* calledAeEdit = nullptr;
    QComboBox* filmSizeCombo = nullptr;
    QComboBox* bitDepthCombo = nullptr;
    QComboBox* magnificationCombo = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // After OK: the entry as stored.
    const PrinterEntry& entry() const { return entry_; }
    static bool isMarked(const QLineEdit* field);

private:
    void confirm();
    void mark(QLineEdit* field, bool invalid);

    Mode mode_;
    const PrinterStore& printers_;
    QString originalName_;
    PrinterEntry entry_;
};

}  // namespace station
