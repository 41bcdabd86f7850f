#pragma once

#include "database/BrowserQuery.h"
#include "database/BrowserRow.h"

#include <QDate>
#include <QObject>
#include <QThread>
#include <atomic>

namespace station {

class BrowserSearchWorker;

// Runs the database browser's searches off the window's thread, on a
// connection of their own: a search over a large database (a hundred
// thousand patients listed) keeps the window repainting and answering, and
// its rows arrive in parts as they are read. Starting a search abandons the
// one still running; nothing more of it arrives.
class BrowserSearch : public QObject {
    Q_OBJECT
public:
    explicit BrowserSearch(QString databasePath, QObject* parent = nullptr);
    ~BrowserSearch() override;

    void start(const BrowserQuery& query, const QDate& today);
    void cancel();
    bool isRunning() const { return running_; }

signals:
    void rowsFound(const station::BrowserRows& rows);
    void finished(int rowCount);
    // The search ended early; the rows sent so far stay valid.
    void failed(int errorNumber, const QString& description);

private:
    QThread thread_;
    BrowserSearchWorker* worker_ = nullptr;
    std::atomic<int> latest_{0};
    bool running_ = false;
};

}  // namespace station
