/*
 * Builds the Print tab from three frames: the printer list with its add, edit and delete buttons,
 * the label font, and the mail server. fill copies the font and mail settings into the fields and
 * store copies them back; neither touches the printer list. Bold and italic live only in the font
 * of the name field, which showFont sets and which editFont and store read back. Range rules on
 * the font size and the mail port are registered so the dialog checks them before storing.
 */
#include "ui/PrintOptionsPage.h"

#include <QCheckBox>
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
    printers->setMinimumHeight(110);
    addPrinter = button("cmdAdd", "Add...");
    editPrinter = button("cmdEdit", "Edit...");
    deletePrinter = button("cmdDelete", "Delete");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addPrinter, editPrinter, deletePrinter})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* printerLayout = new QHBoxLayout(printerFrame);
    printerLayout->addWidget(printers, 1);
    printerLayout->addLayout(buttons);

    QGroupBox* fontFrame = frame("frmLabelFont", "Label font");
    fontName = lineEdit("txtFontType");
    // The name is read-only; only the font dialog behind cmdEditFont changes it.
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
    // The field takes at most three digits and the rule refuses 0, so the accepted range is 1 to
    // 999. The frame and the label are the rule's name parts.
    addRule(fontSize, OptionFieldRule::Kind::Number, {fontFrame, sizeLabel}, 1, 999);

    // The mail program's server: without one, mails go to the desktop's mail client.
    QGroupBox* mailFrame = frame("frmMail", "E-mail");
    mailServer = lineEdit("txtSmtpServer");
    mailPort = digitsEdit("txtSmtpPort", 5);
    mailUser = lineEdit("txtSmtpUser");
    mailPassword = lineEdit("txtSmtpPassword");
    mailPassword->setEchoMode(QLineEdit::Password);
    mailSender = lineEdit("txtMailSender");
    mailRecipient = lineEdit("txtMailRecipient");
    mailStartTls = checkBox("chkStartTLS", "Send only over an encrypted connection (STARTTLS)");
    auto* mailForm = new QFormLayout(mailFrame);
    // Each row keeps label name, caption and field together, so the loop builds label, buddy and
    // form row the same way for all six.
    const struct {
        const char* name;
        const char* caption;
        QLineEdit* field;
    } mailRows[] = {{"lblSmtpServer", "SMTP server:", mailServer},   {"lblSmtpPort", "Port:", mailPort},
                    {"lblSmtpUser", "User:", mailUser},              {"lblSmtpPassword", "Password:", mailPassword},
                    {"lblMailSender", "Sender:", mailSender},        {"lblMailRecipient", "Recipient:", mailRecipient}};
    for (const auto& row : mailRows) {
        QLabel* rowLabel = label(row.name, row.caption);
        rowLabel->setBuddy(row.field);
        mailForm->addRow(rowLabel, row.field);
        // Only the port gets a rule, with addRule's default range 1 to 65535. Its five-digit limit
        // alone would let values up to 99999 through.
        if (row.field == mailPort)
            addRule(mailPort, OptionFieldRule::Kind::Port, {mailFrame, rowLabel});
    }
    mailForm->addRow(mailStartTls);

    auto* page = new QVBoxLayout(this);
    page->addWidget(printerFrame, 1);
    page->addWidget(fontFrame);
    page->addWidget(mailFrame);

    connect(chooseFont, &QPushButton::clicked, this, &PrintOptionsPage::editFont);
}

void PrintOptionsPage::showFont(const QString& family, int size, bool bold, bool italic)
{
    fontName->setText(family);
    // The field keeps the page's own typeface and takes only bold and italic, so the style is both
    // shown and kept in the field itself.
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
    // An empty or zero size field leaves the preset at QFont's default size instead of setting 0.
    if (size > 0)
        preset.setPointSize(size);
    preset.setBold(fontName->font().bold());
    preset.setItalic(fontName->font().italic());
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, preset, this);
    if (!chosen)
        return;
    // A font chosen in pixels reports pointSize -1, so the previously shown size is kept: with
    // "12" in the field it stays 12.
    showFont(font.family(), font.pointSize() > 0 ? font.pointSize() : size, font.bold(), font.italic());
}

void PrintOptionsPage::fill(const Settings& s)
{
    showFont(s.FontType, s.FontSize, s.FontBold, s.FontItalic);
    mailServer->setText(s.MailSmtpServer);
    mailPort->setText(s.MailSmtpPort);
    mailUser->setText(s.MailSmtpUser);
    mailPassword->setText(s.MailSmtpPassword);
    mailSender->setText(s.MailSender);
    mailRecipient->setText(s.MailRecipient);
    mailStartTls->setChecked(s.MailStartTLS);
}

void PrintOptionsPage::store(Settings& s) const
{
    s.FontType = fontName->text();
    bool ok = false;
    const int size = fontSize->text().toInt(&ok);
    // An empty size field fails toInt, so FontSize keeps its stored value instead of becoming 0.
    if (ok)
        s.FontSize = qint16(size);
    s.FontBold = fontName->font().bold();
    s.FontItalic = fontName->font().italic();
    // Server, sender and recipient lose surrounding blanks. User and password are stored exactly
    // as typed, and the port is stored as text.
    s.MailSmtpServer = mailServer->text().trimmed();
    s.MailSmtpPort = mailPort->text();
    s.MailSmtpUser = mailUser->text();
    s.MailSmtpPassword = mailPassword->text();
    s.MailSender = mailSender->text().trimmed();
    s.MailRecipient = mailRecipient->text().trimmed();
    s.MailStartTLS = mailStartTls->isChecked();
}

}  // namespace station
