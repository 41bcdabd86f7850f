#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace station {

// One row of the Images table, and with a read through view_images also the
// names of its patient (empty when the image's patient row is missing).
// Study lists fill only the study columns.
struct ImageRecord {
    QString InstanceUID;
    QString FKeyPatID1;
    QString StudyUID;
    QString AccessionNumber;
    QString Bodypart;
    QDateTime StudyDate;  // study date and time of day; invalid when missing
    QTime ImageTime;      // invalid when missing
    int Archived = 0;     // -1 true, 0 false

    QString LastName;
    QString FirstName;
    QDate Birthdate;
    QString Sex;

    // Readers take any value of absolute value 1 as archived.
    bool isArchived() const { return Archived == 1 || Archived == -1; }
};

}  // namespace station
