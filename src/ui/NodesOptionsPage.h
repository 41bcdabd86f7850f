#pragma once

#include "ui/OptionsPage.h"

#include <array>

class QCheckBox;
class QLineEdit;

namespace station {

// Tab "DICOM Nodes": the station's AE title, the three archive nodes images
// are sent to, and the storage service that receives images.
class NodesOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    static constexpr int NodeCount = 3;

    explicit NodesOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    void store(Settings& settings) const override;

    QLineEdit* localAeTitle = nullptr;  // txtLocalAET
    // Element n edits node n + 1 (txtRemoteAET(n), txtRemoteIP(n), txtRemotePort(n)).
    std::array<QLineEdit*, NodeCount> nodeAeTitle{};
    std::array<QLineEdit*, NodeCount> nodeAddress{};
    std::array<QLineEdit*, NodeCount> nodePort{};
    QCheckBox* receiveAtStart = nullptr;  // chkAutoListen
    QLineEdit* receivingPort = nullptr;   // txtRcvPort
};

}  // namespace station
