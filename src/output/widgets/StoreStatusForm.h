#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/Settings.h"
#include "output/StorageServiceControl.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace station {

// The store status dialog: the receiving port, a square that is green with
// "ONLINE" while the storage service listens and red with "OFFLINE"
// otherwise, and buttons to start and stop listening. Modeless, owned by the
// main window; closing it leaves the service as it is.
class StoreStatusForm : public QDialog {
    Q_OBJECT
public:
    StoreStatusForm(StorageServiceControl& control, const Settings& settings, LanguageTexts& texts,
                    const Logger& logger, QString applicationTitle, QWidget* owner);

    // How a failure of Start or Stop reaches the user: a critical box with
    // the description, captioned with the application title. Tests replace it.
    std::function<void(const QString& description)> showError;

    QLabel* portLabel() const { return port_; }
    QFrame* statusSquare() const { return square_; }
    QLabel* statusText() const { return online_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startListening();
    void stopListening();
    void showState(bool listening);
    void centreText();

    StorageServiceControl& control_;
    const Settings& settings_;
    const Logger& logger_;
    QString title_;
    QLabel* port_ = nullptr;
    QFrame* square_ = nullptr;
    QLabel* online_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace station
