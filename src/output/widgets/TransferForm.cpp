/*
 * A non-modal progress window for a transfer. start sets a range and shows the window at 0 %; each
 * UpdateProgress adds one step and relabels the bar with a whole percentage; finish hides the
 * window. A Cancel button, hidden until setCancellable(true), forwards its click as
 * cancelRequested.
 */
#include "output/widgets/TransferForm.h"

#include "core/ErrorGuard.h"

#include <QVBoxLayout>
#include <cmath>

namespace station {

TransferForm::TransferForm(LanguageTexts& texts, const Logger& logger, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("TransferForm"));
    setWindowTitle(QStringLiteral("Transfer"));
    setWindowModality(Qt::NonModal);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pbProgress"));
    bar_->setTextVisible(true);
    bar_->setAlignment(Qt::AlignCenter);
    bar_->setMinimumWidth(360);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &TransferForm::cancelRequested);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    ErrorGuard guard(logger, QStringLiteral("TransferForm Form_Load"));
    guard.step([&] {
        LanguageTexts::Batch batch(texts);
        if (const QString caption = texts.ComponentText(objectName()); !caption.isEmpty())
            setWindowTitle(caption);
        if (const QString caption = texts.ComponentText(cancel_->objectName()); !caption.isEmpty())
            cancel_->setText(caption);
    });
}

void TransferForm::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

QString TransferForm::percentText(int value, int minimum, int maximum)
{
    // An empty or inverted range shows "0 %" instead of computing a share.
    if (maximum <= minimum)
        return QStringLiteral("0 %");
    // The nearest whole number, halves to even.
    return QStringLiteral("%1 %").arg(std::nearbyint(100.0 / maximum * value), 0, 'f', 0);
}

void TransferForm::start(int minimum, int maximum)
{
    // A maximum below the minimum is raised to it, giving an empty range that percentText shows as
    // 0 %.
    bar_->setRange(minimum, std::max(minimum, maximum));
    bar_->setValue(minimum);
    bar_->setFormat(QStringLiteral("0 %"));
    show();
    raise();
}

void TransferForm::UpdateProgress()
{
    // The value stops at the maximum, so further calls keep showing the top percentage.
    bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
    bar_->setFormat(percentText(bar_->value(), bar_->minimum(), bar_->maximum()));
}

void TransferForm::finish()
{
    hide();
}

void TransferForm::setCancellable(bool cancellable)
{
    cancel_->setVisible(cancellable);
}

}  // namespace station
