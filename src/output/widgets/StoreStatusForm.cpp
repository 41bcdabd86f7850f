/*
 * Shows whether the storage service listens and lets the user start or stop it. The shared
 * StorageServiceControl holds the only state: the buttons call it, and its listeningChanged
 * signal, as well as each showing of the dialog, repaint a square green with ONLINE or red with
 * OFFLINE, with the text centred in it. Captions come from the language texts by object name.
 * Start and Stop failures of type StationError are shown through showError and logged.
 */
#include "output/widgets/StoreStatusForm.h"

#include "core/ErrorGuard.h"
#include "core/StationError.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace station {

namespace {

const QColor Online(0, 255, 0);
const QColor Offline(255, 0, 0);

}  // namespace

StoreStatusForm::StoreStatusForm(StorageServiceControl& control, const Settings& settings, LanguageTexts& texts,
                                 const Logger& logger, QString applicationTitle, QWidget* owner)
    : QDialog(owner), control_(control), settings_(settings), logger_(logger), title_(std::move(applicationTitle))
{
    setObjectName(QStringLiteral("StoreStatusForm"));
    setWindowTitle(QStringLiteral("Store Status"));
    setModal(false);
    // This is the default error display; as a public member, it can be replaced after
    // construction.
    showError = [this](const QString& description) { QMessageBox::critical(this, title_, description); };

    auto* portCaption = new QLabel(QStringLiteral("Receiving port:"), this);
    portCaption->setObjectName(QStringLiteral("lblPort"));
    port_ = new QLabel(this);
    port_->setObjectName(QStringLiteral("lblPortAddress"));
    square_ = new QFrame(this);
    square_->setObjectName(QStringLiteral("Picture1"));
    square_->setFixedSize(96, 96);
    square_->setAutoFillBackground(true);
    // The status text is a child of the square and is placed by hand through centreText, not by a
    // layout.
    online_ = new QLabel(square_);
    online_->setObjectName(QStringLiteral("lblOnline"));
    QFont bold = online_->font();
    bold.setBold(true);
    online_->setFont(bold);
    start_ = new QPushButton(QStringLiteral("Start Listen"), this);
    start_->setObjectName(QStringLiteral("cmdStartListen"));
    stop_ = new QPushButton(QStringLiteral("Stop Listen"), this);
    stop_->setObjectName(QStringLiteral("cmdStopListen"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("cmdClose"));

    auto* status = new QHBoxLayout;
    status->addWidget(square_);
    status->addSpacing(12);
    status->addWidget(portCaption);
    status->addWidget(port_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addLayout(buttons);

    ErrorGuard guard(logger, QStringLiteral("StoreStatusForm Form_Load"));
    {
        LanguageTexts::Batch batch(texts);
        guard.step([&] {
            // An empty text leaves the English default caption in place; each caption is a
            // separate step of the guard.
            if (const QString caption = texts.ComponentText(objectName()); !caption.isEmpty())
                setWindowTitle(caption);
        });
        for (QPushButton* button : {start_, stop_, close_})
            guard.step([&] {
                if (const QString caption = texts.ComponentText(button->objectName()); !caption.isEmpty())
                    button->setText(caption);
            });
        guard.step([&] {
            if (const QString caption = texts.ComponentText(portCaption->objectName()); !caption.isEmpty())
                portCaption->setText(caption);
        });
    }
    // The port is read from the settings here and again on every show, so a port changed while the
    // dialog is hidden appears on the next opening.
    port_->setText(QString::number(settings_.ReceivingPort));

    connect(start_, &QPushButton::clicked, this, &StoreStatusForm::startListening);
    connect(stop_, &QPushButton::clicked, this, &StoreStatusForm::stopListening);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    // Started or stopped elsewhere (options, exit) while the dialog is open.
    connect(&control_, &StorageServiceControl::listeningChanged, this, &StoreStatusForm::showState);
    // The square is painted at once from the service's current state.
    showState(control_.isListening());
}

void StoreStatusForm::showState(bool listening)
{
    QPalette palette = square_->palette();
    palette.setColor(QPalette::Window, listening ? Online : Offline);
    square_->setPalette(palette);
    online_->setText(listening ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
    // adjustSize first fits the label to its new text, so the centring uses the new width.
    online_->adjustSize();
    centreText();
    online_->show();
}

void StoreStatusForm::centreText()
{
    // With the 96 by 96 square and a label 60 by 16, the text goes to (18, 40); integer division
    // drops any half pixel.
    online_->move((square_->width() - online_->width()) / 2, (square_->height() - online_->height()) / 2);
}

void StoreStatusForm::startListening()
{
    // Start does nothing when the service already listens or when the port is below 1, for example
    // 0.
    if (control_.isListening() || settings_.ReceivingPort < 1)
        return;
    try {
        control_.startListening();
    } catch (const StationError& e) {
        showError(e.description());
        logger_.logError(e.number(), e.description(), QStringLiteral("StoreStatusForm cmdStartListen_Click"));
    }
}

void StoreStatusForm::stopListening()
{
    // Stop does nothing unless the service is listening.
    if (!control_.isListening())
        return;
    try {
        control_.stopListening();
    } catch (const StationError& e) {
        showError(e.description());
        logger_.logError(e.number(), e.description(), QStringLiteral("StoreStatusForm cmdStopListen_Click"));
    }
}

void StoreStatusForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The base class handles the resize first, and the text is re-centred afterwards.
    centreText();
}

void StoreStatusForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    port_->setText(QString::number(settings_.ReceivingPort));
    showState(control_.isListening());
}

}  // namespace station
