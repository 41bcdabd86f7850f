#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace station::test {

// Answers the modal windows that come up, in order: each answer gets the
// window, may look at it and closes it. The texts of message boxes are kept.
class ModalAnswers : public QObject {
public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswers()
    {
        connect(&poll_, &QTimer::timeout, this, [this] { answerNext(); });
        poll_.start(10);
    }
    ~ModalAnswers() override { poll_.stop(); }

    // The next message box answered with a button (other windows are left
    // to their own answers).
    void button(QMessageBox::StandardButton b)
    {
        answers_.push_back({true, [this, b](QWidget* w) {
                                auto* box = static_cast<QMessageBox*>(w);
                                texts << box->text();
                                box->button(b)->click();
                            }});
    }
    void then(Answer answer) { answers_.push_back({false, std::move(answer)}); }
    bool allAnswered() const { return answers_.empty(); }

    QStringList texts;

private:
    void answerNext()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || answers_.empty() || modal == last_)
            return;
        if (answers_.front().first && !qobject_cast<QMessageBox*>(modal))
            return;
        // Each window is answered once, even while it is still closing; the
        // answer runs outside this timer, so that a window it opens in turn
        // gets answered as well.
        last_ = modal;
        Answer answer = std::move(answers_.front().second);
        answers_.pop_front();
        QTimer::singleShot(0, modal, [answer, modal] { answer(modal); });
    }

    QTimer poll_;
    std::deque<std::pair<bool, Answer>> answers_;  // message boxes only, answer
    QPointer<QWidget> last_;
};

}  // namespace station::test
