#include "core/widgets/TypingBlocker.h"

#include <QKeyEvent>
#include <QWidget>

namespace station {

void TypingBlocker::install(QWidget* box)
{
    box->installEventFilter(new TypingBlocker(box));
}

bool TypingBlocker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Tab still moves on; shortcuts of the window never arrive here.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace station
