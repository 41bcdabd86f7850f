#pragma once

#include <QString>

namespace station {

// The other end of a DICOM association: where it listens and the AE titles
// both sides go by. The station's own title (calling) is "LocalAET".
struct DicomPeer {
    QString host;
    int port = 0;
    QString calledAeTitle;
    QString callingAeTitle;

    // "ARCHIVE1 at 10.0.0.5:104", for log lines and error descriptions.
    QString describe() const;
    // Throws StationError InvalidPeer when the host is empty, the port is not
    // 1..65535 or an AE title is empty, longer than 16 characters or holds a
    // backslash or control character.
    void check() const;
    // A port as the settings hold it ("104"); 0 when it is no port number.
    static int portNumber(const QString& text);
};

}  // namespace station
