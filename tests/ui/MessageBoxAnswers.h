#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace station::test {

// Answers the real message boxes a window shows, the way a user would: each
// box that comes up is read and the next scripted button pressed (OK, or the
// box's default, when the script has run out). The texts are kept in order.
class MessageBoxAnswers : public QObject {
public:
    explicit MessageBoxAnswers(QList<QMessageBox::StandardButton> script = {}) : script_(std::move(script))
    {
        connect(&poll_, &QTimer::timeout, this, [this] { answerOpenBox(); });
        poll_.start(20);
    }

    QStringList texts;
    QStringList titles;

private:
    void answerOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == answered_)
            return;
        answered_ = box;
        texts << box->text();
        titles << box->windowTitle();
        QAbstractButton* button = nullptr;
        if (!script_.isEmpty())
            button = box->button(script_.takeFirst());
        if (!button)
            button = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                          : box->buttons().value(0);
        if (button)
            button->click();
    }

    QList<QMessageBox::StandardButton> script_;
    QTimer poll_;
    QPointer<QMessageBox> answered_;
};

}  // namespace station::test
