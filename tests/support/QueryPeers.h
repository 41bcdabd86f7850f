#pragma once

#include "support/NetworkPeers.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace station::test {

// The station's local appointments (gdt/worklist.dat in the station folder):
// the built database with the rows the given SQL statements add. Returns its path.
QString localAppointments(const QString& appFolder, const QStringList& statements);

// One scheduled procedure step as a worklist node keeps it. Texts are
// written in the step's character set ("" for none: ASCII only).
struct ScheduledStep {
    const char* characterSet;
    QString name;
    const char* patientId;
    const char* birthDate;  // "" leaves the attribute out
    const char* sex;        // "" leaves it out
    const char* accession;  // "" leaves it out
    QDate date;
    const char* time;
    const char* aeTitle;
    const char* modality;
};

// A modality worklist node: wlmscpfs on a folder of worklist files (made
// with dump2dcm) under its AE title, answering in each file's character set.
class WorklistNode {
public:
    static constexpr const char* AeTitle = "WLNODE";

    explicit WorklistNode(const std::vector<ScheduledStep>& steps);
    int port() const { return node_->port(); }
    bool isListening() const { return node_->isListening(); }

private:
    void write(const ScheduledStep& step, int number);

    QTemporaryDir dir_;
    std::unique_ptr<PeerProcess> node_;
};

// One patient as a query partner keeps it.
struct StoredPatient {
    const char* characterSet;
    QString name;
    const char* patientId;
    const char* birthDate;  // "" leaves it out
    const char* sex;        // "" leaves it out
};

// A query partner: dcmqrscp with a patient-root database of one image per
// patient (made with dump2dcm, indexed with dcmqridx).
class QueryPartner {
public:
    static constexpr const char* AeTitle = "QRNODE";

    explicit QueryPartner(const std::vector<StoredPatient>& patients);
    int port() const { return partner_->port(); }
    bool isListening() const { return partner_->isListening(); }

private:
    QString image(const StoredPatient& patient, int number);

    QTemporaryDir dir_;
    std::unique_ptr<PeerProcess> partner_;
};

}  // namespace station::test
