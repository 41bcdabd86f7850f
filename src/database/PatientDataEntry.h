#pragma once

#include "database/PatientEntry.h"
#include "database/PatientRow.h"

#include <QList>
#include <QString>
#include <optional>

namespace station {

class PatientDatabase;
class PatientPanel;

// The database and panel side of the patient data dialog's Apply, in the
// steps between which the dialog asks its questions: which required fields
// are blank, whether the ID is stored with other data, the overwrite, and the
// entries taken into the patient panel.
class PatientDataEntry {
public:
    // The required fields in the dialog's order.
    enum Field { LastName = 0, PatientId, FirstName, BirthDate };

    PatientDataEntry(PatientDatabase& database, PatientPanel& panel) : db_(database), panel_(panel) {}

    // The required fields left blank (after trimming), in order.
    static QList<Field> missingFields(const PatientEntry& entry);

    struct Stored {
        std::optional<PatientRow> row;  // none: the patient is to be added
        // The stored names, birth date or sex differ from the entries.
        bool differs = false;
    };
    // The patient stored under the ID; throws StationError on a database failure.
    Stored lookUp(const QString& patientId, const PatientEntry& entry);
    // The stored row takes the entries, its ID too. Throws StationError.
    void overwrite(const QString& storedId, const PatientEntry& entry);
    // Rows 1 to 8 of the panel take the entries.
    void takeIntoPanel(const PatientEntry& entry);

    static bool differs(const PatientRow& stored, const PatientEntry& entry);

private:
    PatientDatabase& db_;
    PatientPanel& panel_;
};

}  // namespace station
