#pragma once

#include "database/BrowserQuery.h"
#include "database/BrowserRow.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

namespace station {

class PatientDatabase;

// The database browser's searches on a connection of their own, in the
// thread this object lives in. Rows go out in parts as they are read; a
// search stops as soon as a newer one was asked for (the shared counter no
// longer holds its number), and then sends nothing more.
class BrowserSearchWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int RowsPerPart = 2000;

    BrowserSearchWorker(QString databasePath, const std::atomic<int>& latest);
    ~BrowserSearchWorker() override;

    void search(int number, const BrowserQuery& query, const QDate& today);

signals:
    void rowsFound(int number, const station::BrowserRows& rows);
    void finished(int number, int rowCount);
    void failed(int number, int errorNumber, const QString& description);

private:
    QString path_;
    const std::atomic<int>& latest_;
    std::unique_ptr<PatientDatabase> db_;
};

}  // namespace station
