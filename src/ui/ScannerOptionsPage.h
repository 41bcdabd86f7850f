#pragma once

#include "ui/OptionsPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace station {

// Tab "Scanner": the image type, the scanner (through SANE) or the flat-panel
// detector's acquisition program, and the mammography view positions.
class ScannerOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    explicit ScannerOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    void store(Settings& settings) const override;

    QComboBox* imageType = nullptr;   // cboMod
    QComboBox* colorType = nullptr;   // cboColorType
    QLineEdit* resolution = nullptr;  // txtDPI
    QCheckBox* scannerDialog = nullptr;  // chkScanUI
    QPushButton* chooseSource = nullptr;  // cmdSource: the scanner selection
    QCheckBox* detectorArray = nullptr;   // chkScannerArray
    QLineEdit* acquisitionProgram = nullptr;  // txtScanArray
    QPushButton* pickProgram = nullptr;       // cmdSrc
    QCheckBox* mammographyButtons = nullptr;  // chkMammoButtons
    QCheckBox* mammographyModality = nullptr; // chkUseMammoMod

    // cmdSrc: a program file picked with the open dialog replaces the text.
    void pickAcquisitionProgram();

private:
    void enableProgramChoice();
};

}  // namespace station
