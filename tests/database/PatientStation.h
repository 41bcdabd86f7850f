/*
 * Test fixture for the current patient: a DatabaseStation with a patient panel, current study and
 * window hooks, wired into PatientRecords and ImageRecords, both of which read one fixed clock.
 * The constructor captures the latest caption and comment, and appends each comment, status-text
 * and X-ray button signal to calls in the order it is emitted. Panel rows are numbered from 1, and
 * setPanel and panelValues convert between that numbering and zero-based string lists.
 */
#pragma once

#include "DatabaseStation.h"

#include "database/ImageRecords.h"
#include "database/PatientRecords.h"
#include "database/PatientWindowHooks.h"

namespace station::test {

// Both clocks return this instant, so every timestamp written by records and images is predictable
// in test expectations.
inline const QDateTime Now(QDate(2024, 3, 7), QTime(14, 30, 12));

// The patient fields of an imported image.
inline PatientRecord importedPatient(const QString& id, const QString& last, const QString& first,
                                     const QString& birthDate, const QString& sex,
                                     const QString& bodyPart = QString(), const QString& accession = QString())
{
    PatientRecord r;
    r.PatientID = id;
    r.LastName = last;
    r.FirstName = first;
    r.BirthDate = birthDate;
    r.Sex = sex;
    r.BodyPart = bodyPart;
    r.AccessionNumber = accession;
    return r;
}

// The current patient of a station with a main window made of recorders.
struct PatientStation : DatabaseStation {
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    // Members initialise in declaration order, so panel and study exist before they are passed
    // here.
    PatientRecords records{context(), *db, panel, study};
    // Likewise declared after records, study and window, which it receives in its constructor.
    ImageRecords images{context(), *db, records, study, window};
    QString caption;
    // A distinct starting value, so a test can tell whether commentChanged replaced it.
    QString comment = QStringLiteral("old comment");
    QStringList calls;

    PatientStation()
    {
        records.clock = [] { return Now; };
        images.clock = [] { return Now; };
        // Seeds records with the fixture's comment so both start out agreeing before any signal
        // arrives.
        records.setImageComment(comment);
        // Only the latest caption is kept, and captions are not logged in calls.
        QObject::connect(&records, &PatientRecords::captionChanged, [this](const QString& c) { caption = c; });
        QObject::connect(&records, &PatientRecords::commentChanged, [this](const QString& c) {
            comment = c;
            calls << QStringLiteral("comment");
        });
        QObject::connect(&records, &PatientRecords::statusTextChanged, [this](int panel, const QString& t) {
            // For example, panel 2 with text "Ready" is logged as "status2=Ready".
            calls << QStringLiteral("status%1=%2").arg(panel).arg(t);
        });
        QObject::connect(&records, &PatientRecords::xrayButtonImageChanged,
                         [this](const QString& key) { calls << QStringLiteral("button=") + key; });
    }

    void setPanel(const QStringList& values)
    {
        // values[0] goes to row 1; rows past the end of the list keep their values.
        for (int row = 1; row <= values.size(); ++row)
            panel.setValue(row, values[row - 1]);
    }
    QStringList panelValues() const
    {
        QStringList values;
        // All RowCount rows are read, whether or not setPanel filled them.
        for (int row = 1; row <= PatientPanel::RowCount; ++row)
            values << panel.value(row);
        return values;
    }
    QByteArray log(const char* name) const { return readFile(QStringLiteral("Logs/") + QLatin1String(name)); }
};

}  // namespace station::test
