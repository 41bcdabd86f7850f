#pragma once

#include "core/Settings.h"
#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "worklist/PatientQueryHit.h"
#include "worklist/QueryJob.h"

#include <QList>
#include <QObject>
#include <QString>

namespace station {

// Looks a patient up at the query partner ("PatientQuery" AET, IP, Port,
// called by the station's own "Viduzodur"/"LocalAET") from what the user has
// typed so far. The partner is first asked for a verification echo; the
// query (patient root, level "PATIENT") runs on a thread of its own and ends
// with hitsFound() or failed().
class PatientQuery : public QObject {
    Q_OBJECT
public:
    PatientQuery(const DicomPeer& partner, const NetworkTimeouts& timeouts, QObject* parent = nullptr);

    static DicomPeer partnerFrom(const Settings& settings);

    // The identifier: the level's own, the ID always (empty: any), the name
    // when a part of it is given, the birth date when it reads as a date.
    static ToolkitDataset identifier(const QString& lastName, const QString& patientId, const QString& firstName,
                                     const QString& birthDate);
    static PatientQueryHit hitFrom(const ToolkitDataset& match);

    bool isRunning() const { return job_.isRunning(); }
    void QueryPatient(const QString& lastName, const QString& patientId, const QString& firstName,
                      const QString& birthDate);
    void cancel() { job_.cancel(); }

signals:
    void hitsFound(const QList<station::PatientQueryHit>& hits);
    void failed(const QString& description);

private:
    DicomPeer partner_;
    NetworkTimeouts timeouts_;
    QueryJob job_;
};

}  // namespace station
