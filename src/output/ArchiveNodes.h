#pragma once

#include "dicom_toolkit/DicomPeer.h"

#include <QList>

namespace station {

struct Settings;

// The three archive nodes images are sent to, in the order they are tried.
// A node takes part only when its AE title, address and port are all given;
// every association calls in with "LocalAET".
struct ArchiveNode {
    int number = 0;  // 1, 2 or 3
    DicomPeer peer;
};

class ArchiveNodes {
public:
    static QList<ArchiveNode> configured(const Settings& settings);
    // Node 1 must be configured before a send starts at all (message 5).
    static bool firstNodeConfigured(const Settings& settings);
};

}  // namespace station
