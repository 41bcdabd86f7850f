#pragma once

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"

namespace station {

// Verification (C-ECHO): whether a node answers DICOM at all, with the
// station's AE title. The options dialog checks a node with it.
class DicomEcho {
public:
    // Blocks up to the timeouts; run it on a worker thread. Returns when the
    // node answered with success; throws StationError (network numbers
    // 31101-31111) otherwise.
    static void verify(const DicomPeer& peer, const NetworkTimeouts& timeouts);
};

}  // namespace station
