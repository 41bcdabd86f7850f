#pragma once

#include "../CleanupStation.h"

#include "core/DateTexts.h"
#include "database/CurrentStudy.h"
#include "database/ImageRecords.h"
#include "database/PatientPanel.h"
#include "database/PatientRecords.h"
#include "database/widgets/DatabaseWindowContext.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace station::test {

// A station with the main window's current patient, study and strip made of
// recorders, the shipped texts in English, and the database windows' context.
struct WindowStation : CleanupStation {
    // Before anything keeps a reference to the texts.
    bool textsReady = setUpTexts();
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    PatientRecords records{context(), *db, panel, study, window};
    ImageRecords images{context(), *db, records, study, window};
    QStringList stripPaths;
    DatabaseWindowContext ctx{appFolder(),
                              context().settings,
                              context().store,
                              context().logger,
                              *context().texts,
                              context().messages,
                              context().identity,
                              *db,
                              panel,
                              study,
                              records,
                              images};

    bool setUpTexts()
    {
        QDir().mkpath(appFolder() + QStringLiteral("/GUI"));
        QFile::copy(builtStationFolder() + QStringLiteral("/GUI/guilang.dat"),
                    path(QStringLiteral("station/GUI/guilang.dat")));
        QDir().mkpath(appFolder() + QStringLiteral("/icons"));
        for (const char* icon : {"archived.svg", "notarchived.svg"})
            QFile::copy(builtStationFolder() + QStringLiteral("/icons/") + QLatin1String(icon),
                        appFolder() + QStringLiteral("/icons/") + QLatin1String(icon));
        context().setUpTexts(1);
        return true;
    }

    WindowStation()
    {
        context().settings.ImageStore = store;
        context().identity.ApplicationTitle = QStringLiteral("Corvana-Scan");
        panel.loadLabels(*context().texts, 1);
        window.stripImagePaths = [this] { return stripPaths; };
    }

    QByteArray errorLog() const { return readFile(QStringLiteral("Logs/Error.log")); }
};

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
