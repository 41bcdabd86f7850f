/*
 * Shows the send's questions and notices as modal Qt message boxes parented to the owner widget.
 * The retry question and failures are warnings, and successes and the batch summary are
 * information boxes. Only the summary is captioned with the default caption; every other box uses
 * the application title.
 */
#include "output/widgets/TransferMessageBoxes.h"

#include <QMessageBox>

namespace station {

TransferMessageBoxes::TransferMessageBoxes(QWidget* owner, QString applicationTitle, QString defaultCaption)
    : owner_(owner), title_(std::move(applicationTitle)), defaultCaption_(std::move(defaultCaption))
{
}

TransferDialogs::Choice TransferMessageBoxes::askRetry(const QString& failureText)
{
    const auto answer = QMessageBox::warning(owner_, title_, failureText, QMessageBox::Retry | QMessageBox::Cancel,
                                             QMessageBox::Retry);
    // Any answer other than Retry, closing the box included, counts as Cancel.
    return answer == QMessageBox::Retry ? Choice::Retry : Choice::Cancel;
}

void TransferMessageBoxes::showFailure(const QString& failureText)
{
    QMessageBox::warning(owner_, title_, failureText, QMessageBox::Ok);
}

void TransferMessageBoxes::showSuccess(const QString& text)
{
    QMessageBox::information(owner_, title_, text, QMessageBox::Ok);
}

void TransferMessageBoxes::showSummary(const QString& text)
{
    QMessageBox::information(owner_, defaultCaption_, text, QMessageBox::Ok);
}

}  // namespace station
