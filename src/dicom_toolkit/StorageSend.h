#pragma once

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/StorageOutcome.h"
#include "dicom_toolkit/ToolkitImage.h"

namespace station {

// Storage send (C-STORE): one image to one node on an association of its
// own, requested with the peer's calling AE title (the station's "LocalAET").
// The image's SOP class is proposed with the image's own transfer syntax
// when it is an uncompressed one, and with explicit and implicit VR little
// endian. Compressed images are sent uncompressed: their pixels were decoded
// when read, and compressing a lossy image again would lose more.
class StorageSend {
public:
    // Blocks up to the timeouts; run it on a worker thread. Never throws:
    // every failure is in the outcome, and is written to the DICOM log.
    static StorageOutcome send(const ToolkitImage& image, const DicomPeer& peer, const NetworkTimeouts& timeouts);
};

}  // namespace station
