/*
 * Shows each reported critical error in a modal message box over the owner.
 */
#include "core/widgets/MessageBoxReporter.h"

#include <QMessageBox>

namespace station {

void MessageBoxReporter::showCriticalError(const QString& text)
{
    QMessageBox::critical(owner_, title_, text);
}

}  // namespace station
