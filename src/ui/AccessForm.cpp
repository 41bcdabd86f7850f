/*
 * Builds a modal password dialog whose OK compares the typed text with the class's administrator
 * password and writes the outcome into the bool the caller passed by reference. The constructor
 * lays out the widgets in code and wires the buttons. It then replaces the fixed captions with
 * language texts and logs only the first caption that fails to load. A wrong entry keeps the
 * dialog open and colours the box with RejectedColour. Any edit turns the box white again, and
 * showsRejection reads that colour back.
 */
#include "ui/AccessForm.h"

#include "ui/CaptionLoader.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace station {

AccessForm::AccessForm(const Logger& logger, LanguageTexts& texts, bool& administrator, QWidget* parent)
    : QDialog(parent), administrator_(administrator)
{
    setObjectName(QStringLiteral("AccessForm"));
    setWindowTitle(QStringLiteral("Authentification"));
    setModal(true);
    lblPassword = new QLabel(QStringLiteral("Administrator password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMinimumWidth(260);
    lblPassword->setBuddy(txtPassword);
    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPassword);
    layout->addWidget(txtPassword);
    layout->addWidget(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &AccessForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only for user typing, not for setText, so only the user's own edit clears
    // the red after a failed attempt.
    connect(txtPassword, &QLineEdit::textEdited, this, [this] { setBoxColour(Qt::white); });
    setBoxColour(Qt::white);

    ErrorGuard guard(logger, QStringLiteral("AccessForm Form_Load"));
    CaptionLoader captions(texts);
    captions.component(objectName(), [this](const QString& text) { setWindowTitle(text); });
    captions.title(lblPassword->objectName(), [this](const QString& text) { lblPassword->setText(text); });
    for (QPushButton* b : {cmdOK, cmdCancel})
        captions.component(b->objectName(), [b](const QString& text) { b->setText(text); });
    captions.logFirstFailure(guard);
}

void AccessForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set after the base class has shown the dialog, so each time it appears, typing
    // goes straight into the password box.
    txtPassword->setFocus();
}

void AccessForm::cmdOK_Click()
{
    if (txtPassword->text() == AdministratorPassword) {
        administrator_ = true;
        accept();
        return;
    }
    // This clears the flag even if it was true, so a wrong retry withdraws a grant the caller's
    // flag already held.
    administrator_ = false;
    setBoxColour(RejectedColour);
}

void AccessForm::setBoxColour(const QColor& colour)
{
    QPalette pal = txtPassword->palette();
    pal.setColor(QPalette::Base, colour);
    // The text colour is forced to black so the typed characters stay readable on the red base,
    // whatever colour the style would use.
    pal.setColor(QPalette::Text, Qt::black);
    txtPassword->setPalette(pal);
}

// This is true from a failed OK until the next user edit or setBoxColour call, because it compares
// the current base colour with RejectedColour.
bool AccessForm::showsRejection() const { return txtPassword->palette().color(QPalette::Base) == RejectedColour; }

}  // namespace station
