#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace station {

// The local appointment database gdt/worklist.dat that the practice system
// fills; the station only reads today's list of appointments from it.
class WorklistDatabase {
public:
    // One row of view_termin. The optional columns are empty when NULL.
    struct Appointment {
        QDateTime TerminZeit;
        QString LastName;
        QString FirstName;
        QString Birthdate;
        QString PATID;
        QString Sex;
        std::optional<QString> AccessionNumber;
        std::optional<QString> TerminBodypart;
        std::optional<QString> StudyDescription;
    };

    explicit WorklistDatabase(QString databasePath) : path_(std::move(databasePath)) {}

    static QString defaultPath(const QString& appFolder) { return appFolder + QStringLiteral("/gdt/worklist.dat"); }

    // S27: every appointment, in time order, on a connection of its own that
    // is closed again before returning. A row whose required column is NULL
    // ends the reading: the rows before it are in `rows` and StationError is
    // thrown for the caller's guard.
    void appointments(QList<Appointment>& rows) const;

private:
    QString path_;
};

}  // namespace station
