#pragma once

#include "output/TransferDialogs.h"

#include <QPointer>
#include <QWidget>

namespace station {

// The questions and notices of a send as message boxes owned by the main window.
class TransferMessageBoxes : public TransferDialogs {
public:
    // applicationTitle captions the boxes the send itself shows;
    // defaultCaption (title and version) the batch summary.
    TransferMessageBoxes(QWidget* owner, QString applicationTitle, QString defaultCaption);

    Choice askRetry(const QString& failureText) override;
    void showFailure(const QString& failureText) override;
    void showSuccess(const QString& text) override;
    void showSummary(const QString& text) override;

private:
    QPointer<QWidget> owner_;
    QString title_;
    QString defaultCaption_;
};

}  // namespace station
