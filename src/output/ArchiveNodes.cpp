/*
 * Builds the list of archive peers from the three Remote settings slots, skipping any slot whose
 * AE title, address or port is empty, and reports whether slot 1 is filled.
 */
#include "output/ArchiveNodes.h"

#include "core/Settings.h"

namespace station {

namespace {

bool given(const QString& aeTitle, const QString& address, const QString& port)
{
    return !aeTitle.isEmpty() && !address.isEmpty() && !port.isEmpty();
}

}  // namespace

QList<ArchiveNode> ArchiveNodes::configured(const Settings& s)
{
    const struct {
        const QString& aeTitle;
        const QString& address;
        const QString& port;
    } nodes[] = {{s.Remote1_AET, s.Remote1_IP, s.Remote1_Port},
                 {s.Remote2_AET, s.Remote2_IP, s.Remote2_Port},
                 {s.Remote3_AET, s.Remote3_IP, s.Remote3_Port}};
    QList<ArchiveNode> result;
    for (int i = 0; i < 3; ++i) {
        const auto& n = nodes[i];
        if (given(n.aeTitle, n.address, n.port))
            result.append({i + 1, DicomPeer{n.address.trimmed(), DicomPeer::portNumber(n.port), n.aeTitle.trimmed(),
                                            s.LocalAET.trimmed()}});
    }
    return result;
}

bool ArchiveNodes::firstNodeConfigured(const Settings& s)
{
    return given(s.Remote1_AET, s.Remote1_IP, s.Remote1_Port);
}

}  // namespace station
