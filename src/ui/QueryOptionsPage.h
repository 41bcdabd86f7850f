#pragma once

#include "ui/OptionsPage.h"

#include <array>

class QCheckBox;
class QLineEdit;

namespace station {

// Tab "DICOM Query": the query node (or node 1 of the DICOM nodes), the
// central database server, and the partner of the patient query.
class QueryOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    // txtQuery(0..3) in this order.
    enum Field { LocalAeTitle, RemoteAddress, RemoteAeTitle, RemotePort, FieldCount };

    explicit QueryOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    // With "Use DICOM Server Settings" the query takes the station's AE title
    // and node 1 from settings, so the DICOM nodes must be stored first.
    void store(Settings& settings) const override;

    QCheckBox* activateQuery = nullptr;   // chkDcmQuery
    QCheckBox* useArchiveNode = nullptr;  // chkUseServer
    std::array<QLineEdit*, FieldCount> node{};
    QLineEdit* databaseServer = nullptr;  // txtDBServer
    QLineEdit* patientQueryAeTitle = nullptr;  // txtQuAET
    QLineEdit* patientQueryAddress = nullptr;  // txtQuIP
    QLineEdit* patientQueryPort = nullptr;     // txtQuPort

private:
    void enableFields();
};

}  // namespace station
