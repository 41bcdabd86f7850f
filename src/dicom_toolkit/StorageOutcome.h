#pragma once

#include <QString>

namespace station {

// How one C-STORE of one image to one node ended.
struct StorageOutcome {
    // 0 when the node stored the image (success, or a warning status that
    // still means stored); otherwise a StationError number: a network one
    // (31101-31110) when no answer came, FailureStatus (31111) when the node
    // answered that it did not store the image.
    int result = 0;
    // The DIMSE status of the C-STORE response; 0 also when none came.
    quint16 status = 0;
    // Why it failed, or which warning the node gave; "" after plain success.
    QString description;

    bool stored() const { return result == 0; }

    // Success (0000) and the warnings after which the instance is stored:
    // 0001 and Bxxx (coercion of data elements, elements discarded, data
    // set does not match the SOP class).
    static bool statusCountsAsStored(quint16 status)
    {
        return status == 0x0000 || status == 0x0001 || (status & 0xF000) == 0xB000;
    }
};

}  // namespace station
