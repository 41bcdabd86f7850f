#include "database/BrowserSearchWorker.h"

#include "core/ErrorGuard.h"
#include "database/PatientDatabase.h"

namespace station {

BrowserSearchWorker::BrowserSearchWorker(QString databasePath, const std::atomic<int>& latest)
    : path_(std::move(databasePath)), latest_(latest)
{
}

BrowserSearchWorker::~BrowserSearchWorker() = default;

void BrowserSearchWorker::search(int number, const BrowserQuery& query, const QDate& today)
{
    if (latest_.load() != number)
        return;
    int count = 0;
    BrowserRows part;
    // False once a newer search was asked for: this one stops where it is.
    const auto take = [&](BrowserRow row) {
        if (latest_.load() != number)
            return false;
        part << std::move(row);
        ++count;
        if (part.size() >= RowsPerPart) {
            emit rowsFound(number, part);
            part.clear();
        }
        return true;
    };
    try {
        // Created here so that the connection belongs to this thread.
        if (!db_)
            db_ = std::make_unique<PatientDatabase>(path_);
        db_->OpenPatientDatabase();
        if (query.mode == BrowserQuery::Mode::Patients) {
            db_->searchPatients(query.namePattern(), query.idPattern(),
                                [&](const PatientRow& p) { return take(BrowserRow::fromPatient(p)); });
        } else {
            db_->searchStudies(query.namePattern(), query.idPattern(), query.periodFrom(today),
                               query.periodTo(today),
                               [&](const BrowserRow& s) { return take(s); });
        }
    } catch (...) {
        if (db_)
            db_->ClosePatientDatabase();
        if (!part.isEmpty())
            emit rowsFound(number, part);
        const auto [errorNumber, description] = ErrorGuard::describe(std::current_exception());
        emit failed(number, errorNumber, description);
        return;
    }
    // As every operation of the station: the next search opens it again and
    // so notices a database file that was replaced meanwhile.
    db_->ClosePatientDatabase();
    if (latest_.load() != number)
        return;
    if (!part.isEmpty())
        emit rowsFound(number, part);
    emit finished(number, count);
}

}  // namespace station
