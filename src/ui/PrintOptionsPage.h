#pragma once

#include "ui/OptionsPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace station {

// Tab "Print": the DICOM printers, the font of the labels printed on film,
// and the server the mail program sends exported images through.
class PrintOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    static constexpr int PrinterColumns = 7;  // name, IP, port, AET, film size, bit, magnification

    explicit PrintOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    void store(Settings& settings) const override;

    QTreeWidget* printers = nullptr;     // lvPrinter
    QPushButton* addPrinter = nullptr;   // cmdAdd
    QPushButton* editPrinter = nullptr;  // cmdEdit
    QPushButton* deletePrinter = nullptr;  // cmdDelete
    QLineEdit* fontName = nullptr;  // txtFontType, shown in its own bold and italic style
    QLineEdit* fontSize = nullptr;  // txtFontSize
    QPushButton* chooseFont = nullptr;  // cmdEditFont
    QLineEdit* mailServer = nullptr;
    QLineEdit* mailPort = nullptr;
    QLineEdit* mailUser = nullptr;
    QLineEdit* mailPassword = nullptr;
    QLineEdit* mailSender = nullptr;
    QLineEdit* mailRecipient = nullptr;
    QCheckBox* mailStartTls = nullptr;

    // cmdEditFont: the font dialog, preset with the shown font; a chosen font
    // replaces name, size and style, a cancel changes nothing.
    void editFont();

private:
    void showFont(const QString& family, int size, bool bold, bool italic);
};

}  // namespace station
