#include "ui/PrintOptionsPage.h"

#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace station {

PrintOptionsPage::PrintOptionsPage(QWidget* parent) : OptionsPage("picPrinter", parent)
{
    QGroupBox* printerFrame = frame("frmPrinters", "Printers");
    printers = new QTreeWidget(this);
    printers->setObjectName(QStringLiteral("lvPrinter"));
    printers->setRootIsDecorated(false);
    printers->setColumnCount(PrinterColumns);
    printers->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("IP"), QStringLiteral("Port"),
                               QStringLiteral("AE Title"), QStringLiteral("Film size"), QStringLiteral("Bit"),
                               QStringLiteral("Magnification")});
    printers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    printers->setMinimumHeight(140);
    addPrinter = button("cmdAdd", "Add...");
    editPrinter = button("cmdEdit", "Edit...");
    deletePrinter = button("cmdDelete", "Delete");
    // Off until the printer list and its editor of the print dialog are here.
    for (QPushButton* b : {addPrinter, editPrinter, deletePrinter})
        b->setEnabled(false);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addPrinter, editPrinter, deletePrinter})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* printerLayout = new QHBoxLayout(printerFrame);
    printerLayout->addWidget(printers, 1);
    printerLayout->addLayout(buttons);

    QGroupBox* fontFrame = frame("frmLabelFont", "Label font");
    fontName = lineEdit("txtFontType");
    fontName->setReadOnly(true);
    fontSize = digitsEdit("txtFontSize", 3);
    chooseFont = button("cmdEditFont", "Edit");
    QLabel* nameLabel = label("lblFontType", "Font Type:");
    QLabel* sizeLabel = label("lblFontSize", "Font Size:");
    nameLabel->setBuddy(fontName);
    sizeLabel->setBuddy(fontSize);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(fontName, 1);
    nameRow->addWidget(chooseFont);
    auto* fontForm = new QFormLayout(fontFrame);
    fontForm->addRow(nameLabel, nameRow);
    fontForm->addRow(sizeLabel, fontSize);
    addRule(fontSize, OptionFieldRule::Kind::Number, {fontFrame, sizeLabel}, 1, 999);

    auto* page = new QVBoxLayout(this);
    page->addWidget(printerFrame, 1);
    page->addWidget(fontFrame);

    connect(chooseFont, &QPushButton::clicked, this, &PrintOptionsPage::editFont);
}

void PrintOptionsPage::showFont(const QString& family, int size, bool bold, bool italic)
{
    fontName->setText(family);
    QFont shown = font();
    shown.setBold(bold);
    shown.setItalic(italic);
    fontName->setFont(shown);
    fontSize->setText(QString::number(size));
}

void PrintOptionsPage::editFont()
{
    QFont preset(fontName->text());
    const int size = fontSize->text().toInt();
    if (size > 0)
        preset.setPointSize(size);
    preset.setBold(fontName->font().bold());
    preset.setItalic(fontName->font().italic());
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, preset, this);
    if (!chosen)
        return;
    showFont(font.family(), font.pointSize() > 0 ? font.pointSize() : size, font.bold(), font.italic());
}

void PrintOptionsPage::fill(const Settings& s) { showFont(s.FontType, s.FontSize, s.FontBold, s.FontItalic); }

void PrintOptionsPage::store(Settings& s) const
{
    s.FontType = fontName->text();
    bool ok = false;
    const int size = fontSize->text().toInt(&ok);
    if (ok)
        s.FontSize = qint16(size);
    s.FontBold = fontName->font().bold();
    s.FontItalic = fontName->font().italic();
}

}  // namespace station
