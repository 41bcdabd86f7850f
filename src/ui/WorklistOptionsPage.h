#pragma once

#include "ui/OptionsPage.h"

#include <array>

class QCheckBox;
class QLineEdit;

namespace station {

// Tab "Worklist": the worklist node, what the station asks it for, and the
// local appointments of the practice system.
class WorklistOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    // txtWorklist(0..3) in this order.
    enum Field { LocalAeTitle, RemoteAeTitle, RemoteAddress, RemotePort, FieldCount };

    explicit WorklistOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    void store(Settings& settings) const override;

    std::array<QLineEdit*, FieldCount> node{};
    QLineEdit* stationName = nullptr;      // txtWorklistStation
    QLineEdit* modality = nullptr;         // txtWorklistModality
    QCheckBox* localAppointments = nullptr;  // chkLocalGDT
    QCheckBox* writeLog = nullptr;           // chkWorklistLog
};

}  // namespace station
