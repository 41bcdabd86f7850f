/*
 * Builds the Scanner options tab and maps its controls to Settings. The tab has a modality combo,
 * a scanner frame (colour type, DPI, user-interface check box, source button), a detector frame
 * with an acquisition-program path and a browse button, and a mammography frame. fill and store
 * copy values in each direction. enableProgramChoice keeps the program field and its browse button
 * enabled only while the array check box is ticked; it runs on each toggle, after construction and
 * at the end of fill.
 */
#include "ui/ScannerOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace station {

ScannerOptionsPage::ScannerOptionsPage(QWidget* parent) : OptionsPage("picVarian", parent)
{
    // The combo has the fixed items CR and SC; fill selects one by text through selectText, and
    // store writes back currentText.
    imageType = comboBox("cboMod", {QStringLiteral("CR"), QStringLiteral("SC")});
    auto* typeRow = new QFormLayout;
    QLabel* typeLabel = label("lblMod", "Modality:");
    typeLabel->setBuddy(imageType);
    typeRow->addRow(typeLabel, imageType);

    QGroupBox* scanner = frame("frmScanner", "Scanner");
    colorType = comboBox("cboColorType", {QStringLiteral("BW"), QStringLiteral("GREY"), QStringLiteral("RGB")});
    resolution = digitsEdit("txtDPI", 5);
    scannerDialog = checkBox("chkScanUI", "With user interface");
    chooseSource = button("cmdSource", "Choose source");
    auto* scannerForm = new QFormLayout;
    QLabel* colorLabel = label("lblColorType", "Colortype:");
    QLabel* dpiLabel = label("lblDPI", "Resolution (DPI):");
    colorLabel->setBuddy(colorType);
    dpiLabel->setBuddy(resolution);
    scannerForm->addRow(colorLabel, colorType);
    scannerForm->addRow(dpiLabel, resolution);
    auto* scannerRow = new QHBoxLayout;
    scannerRow->addWidget(scannerDialog);
    scannerRow->addStretch(1);
    scannerRow->addWidget(chooseSource);
    auto* scannerLayout = new QVBoxLayout(scanner);
    scannerLayout->addLayout(scannerForm);
    scannerLayout->addLayout(scannerRow);
    // The DPI field must hold a number from 1 to 9600; the rule is tied to the scanner frame and
    // the DPI label.
    addRule(resolution, OptionFieldRule::Kind::Number, {scanner, dpiLabel}, 1, 9600);

    QGroupBox* detector = frame("frmDetector", "Flat-panel detector");
    detectorArray = checkBox("chkScannerArray", "Scanner is Array");
    acquisitionProgram = lineEdit("txtScanArray");
    pickProgram = button("cmdSrc", "...");
    auto* programRow = new QHBoxLayout;
    QLabel* programLabel = label("lblScanArray", "Acquisition program:");
    programLabel->setBuddy(acquisitionProgram);
    programRow->addWidget(programLabel);
    programRow->addWidget(acquisitionProgram, 1);
    programRow->addWidget(pickProgram);
    auto* detectorLayout = new QVBoxLayout(detector);
    detectorLayout->addWidget(detectorArray);
    detectorLayout->addLayout(programRow);

    QGroupBox* mammography = frame("frmMammography", "Mammography");
    mammographyButtons = checkBox("chkMammoButtons", "Show Mammography View Position Buttons");
    mammographyModality = checkBox("chkUseMammoMod", "Use Mammography Modality, when View Position is selected");
    auto* mammographyLayout = new QVBoxLayout(mammography);
    mammographyLayout->addWidget(mammographyButtons);
    mammographyLayout->addWidget(mammographyModality);

    auto* page = new QVBoxLayout(this);
    page->addLayout(typeRow);
    page->addWidget(scanner);
    page->addWidget(detector);
    page->addWidget(mammography);
    page->addStretch(1);

    connect(detectorArray, &QCheckBox::toggled, this, &ScannerOptionsPage::enableProgramChoice);
    connect(pickProgram, &QPushButton::clicked, this, &ScannerOptionsPage::pickAcquisitionProgram);
    enableProgramChoice();
}

void ScannerOptionsPage::enableProgramChoice()
{
    acquisitionProgram->setEnabled(detectorArray->isChecked());
    pickProgram->setEnabled(detectorArray->isChecked());
}

void ScannerOptionsPage::pickAcquisitionProgram()
{
    // The text may hold a command line, so only the part before the first space counts as the
    // current file. For example, "/opt/acq/run -x" gives "/opt/acq/run", and the dialog opens in
    // /opt/acq.
    const QString current = acquisitionProgram->text().section(QLatin1Char(' '), 0, 0);
    const QString picked = QFileDialog::getOpenFileName(this, QString(), QFileInfo(current).absolutePath());
    // A cancelled dialog returns an empty string and leaves the text as it was; a picked file
    // replaces the whole text, arguments included.
    if (!picked.isEmpty())
        acquisitionProgram->setText(picked);
}

void ScannerOptionsPage::fill(const Settings& s)
{
    selectText(imageType, s.Mod);
    selectText(colorType, s.ColorType);
    resolution->setText(QString::number(s.DPI));
    // ScanUI and IsArray are set as plain bools, while the mammography flags go through setChecked
    // and flag.
    scannerDialog->setChecked(s.ScanUI);
    detectorArray->setChecked(s.IsArray);
    acquisitionProgram->setText(s.ScanPath);
    setChecked(mammographyButtons, s.MammoButtons);
    setChecked(mammographyModality, s.MammoMod);
    enableProgramChoice();
}

void ScannerOptionsPage::store(Settings& s) const
{
    s.Mod = imageType->currentText();
    s.ColorType = colorType->currentText();
    bool ok = false;
    // Empty or non-numeric text leaves s.DPI at its previous value; a parsed number is narrowed to
    // qint16.
    const int dpi = resolution->text().toInt(&ok);
    if (ok)
        s.DPI = qint16(dpi);
    s.ScanUI = scannerDialog->isChecked();
    s.IsArray = detectorArray->isChecked();
    s.ScanPath = acquisitionProgram->text();
    s.MammoButtons = flag(mammographyButtons);
    s.MammoMod = flag(mammographyModality);
}

}  // namespace station
