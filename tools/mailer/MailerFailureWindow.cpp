/*
 * Builds the modal failure notice for a mail that was not sent: an error icon, a bold headline,
 * the reason text and an OK button that accepts the dialog. The widgets start with English texts
 * and object names; the caption loader then replaces the title, headline and button text from the
 * language texts through one callback each. The reason is shown as given.
 */
#include "MailerFailureWindow.h"

#include "core/CaptionLoader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace station::mailer {

MailerFailureWindow::MailerFailureWindow(LanguageTexts& texts, const Logger& logger, const QString& reasonText,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MailerForm"));
    setWindowTitle(QStringLiteral("E-Mail"));
    // Kept on top so that the notice is not hidden behind other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    headline = new QLabel(QStringLiteral("The e-mail could not be sent."), this);
    headline->setObjectName(QStringLiteral("lblMailFailed"));
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    reason = new QLabel(reasonText, this);
    reason->setObjectName(QStringLiteral("lblMailReason"));
    reason->setWordWrap(true);
    // The reason can be selected with the mouse, for example to copy an error text.
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(headline);
    // The reason takes the extra height, so a long wrapped text grows the dialog.
    textColumn->addWidget(reason, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(textColumn, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // The guard and the loader come after every widget exists, because their callbacks write to
    // headline and okButton.
    ErrorGuard guard(logger, QStringLiteral("MailerForm Form_Load"));
    CaptionLoader captions(texts);
    captions.component(QStringLiteral("MailerForm"), [this](const QString& text) { setWindowTitle(text); });
    captions.component(QStringLiteral("lblMailFailed"), [this](const QString& text) { headline->setText(text); });
    captions.component(QStringLiteral("cmdOK"), [this](const QString& text) { okButton->setText(text); });
    // Of all caption lookups that failed, only the first is logged through the guard.
    captions.logFirstFailure(guard);
}

}  // namespace station::mailer
