#pragma once

#include <QObject>

class QWidget;

namespace station {

// Discards every key press sent to a selection box, so that its entry changes
// only by the mouse or the list buttons, never by a stray key on the keyboard.
class TypingBlocker : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace station
