#pragma once

#include <QDate>
#include <QString>

namespace station::gdt {

struct ExamRequest;

// The appointments of gdt/worklist.dat (table Termin, listed by view_termin)
// as the import keeps them: each request once, and only from today on. Each
// change is one transaction, so the station's reader sees a request whole or
// not at all. Failures throw StationError; the file is never created here
// (the station ships it with its schema).
class AppointmentBook {
public:
    explicit AppointmentBook(QString databasePath);
    ~AppointmentBook();
    AppointmentBook(const AppointmentBook&) = delete;
    AppointmentBook& operator=(const AppointmentBook&) = delete;

    // A request sent again (same patient, request ident, procedure and
    // description on the same day) replaces the one stored before.
    void add(const ExamRequest& request);
    // Appointments of days before `day` are over.
    int removeBefore(const QDate& day);

private:
    void open();

    QString path_;
    QString connectionName_;
};

}  // namespace station::gdt
