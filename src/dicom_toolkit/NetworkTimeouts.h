#pragma once

namespace station {

struct Settings;

// How long one association may wait, in seconds: for the TCP connection, for
// the answer to the association request (and its release), and for each
// DIMSE answer. Never infinite: a value that is not 1..3600 takes the default.
struct NetworkTimeouts {
    static constexpr int DefaultConnect = 15;
    static constexpr int DefaultAssociation = 30;
    static constexpr int DefaultDimse = 60;

    int connectSeconds = DefaultConnect;
    int associationSeconds = DefaultAssociation;
    int dimseSeconds = DefaultDimse;

    // From [Network] "ConnectTimeout", "AssociationTimeout", "DimseTimeout".
    static NetworkTimeouts fromSettings(const Settings& settings);
    // Each value in range, out-of-range ones replaced by their default.
    NetworkTimeouts bounded() const;
};

}  // namespace station
