/*
 * Owns the worker's thread and forwards the worker's results to this object's thread, filtered by
 * search number. Each start or cancel raises latest_, and any result that carries an older number
 * is dropped, so only the newest search reaches listeners or clears running_.
 */
#include "database/BrowserSearch.h"

#include "database/BrowserSearchWorker.h"

namespace station {

BrowserSearch::BrowserSearch(QString databasePath, QObject* parent) : QObject(parent)
{
    // Registered before any queued connection carries rows across threads.
    qRegisterMetaType<station::BrowserRows>();
    worker_ = new BrowserSearchWorker(std::move(databasePath), latest_);
    worker_->moveToThread(&thread_);
    // The worker and its connection end in the thread they belong to.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &BrowserSearchWorker::rowsFound, this, [this](int number, const BrowserRows& rows) {
        // Parts that an abandoned search had already queued are dropped here.
        if (number == latest_.load())
            emit rowsFound(rows);
    });
    connect(worker_, &BrowserSearchWorker::finished, this, [this](int number, int count) {
        if (number != latest_.load())
            return;
        running_ = false;
        emit finished(count);
    });
    connect(worker_, &BrowserSearchWorker::failed, this, [this](int number, int error, const QString& text) {
        if (number != latest_.load())
            return;
        running_ = false;
        emit failed(error, text);
    });
    thread_.setObjectName(QStringLiteral("BrowserSearch"));
    thread_.start();
}

BrowserSearch::~BrowserSearch()
{
    // Cancel first, so a result still queued is ignored; wait then blocks until the worker's
    // current search returns, and the thread's end deletes the worker.
    cancel();
    thread_.quit();
    thread_.wait();
}

void BrowserSearch::start(const BrowserQuery& query, const QDate& today)
{
    // The number is raised before the call is queued, so a worker still inside an older search
    // sees the change at its next row and stops.
    const int number = ++latest_;
    running_ = true;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, number, query, today] { worker->search(number, query, today); },
        Qt::QueuedConnection);
}

void BrowserSearch::cancel()
{
    ++latest_;
    running_ = false;
}

}  // namespace station
