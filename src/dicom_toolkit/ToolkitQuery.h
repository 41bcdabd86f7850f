#pragma once

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/ToolkitDataset.h"

#include <QList>
#include <atomic>

namespace station {

// The query object (C-FIND) at one of two levels: "WORKLIST" asks a
// modality worklist node for scheduled procedure steps, "PATIENT" asks a
// query partner for patients (patient root). run() sends the identifier and
// gives the matches in the order received.
//
// The request states its character set in Specific Character Set
// (0008,0005): ISO_IR 100 (Latin-1, the set of the station's own images and
// what archives in German- and Swedish-speaking clinics keep) whenever its
// texts fit it, ISO_IR 192 (UTF-8) only when they do not. Nodes that
// convert answer in that set; the others compare the bytes of their own
// Latin-1 data with the keys. The matches are decoded by their own Specific
// Character Set (any that DCMTK converts, ISO 2022 forms included).
class ToolkitQuery {
public:
    enum class Level { Worklist, Patient };
    // A node answering with more matches than a window could show is cut off there.
    static constexpr int MaxMatches = 10000;

    ToolkitQuery(DicomPeer peer, NetworkTimeouts timeouts, Level level);

    // "WORKLIST" or "PATIENT"; throws StationError for other texts.
    static Level levelNamed(const QString& text);

    // What the level asks for unless the caller changes it: for "PATIENT"
    // the level itself and character set, name, ID, birth date and sex as
    // return keys; for "WORKLIST" nothing (the caller builds the whole
    // identifier).
    ToolkitDataset identifier() const;

    // Blocks up to the timeouts (each answer may take the DIMSE timeout):
    // run it off the thread that paints. A set `cancel` aborts the
    // association within a second (AssociationAborted, "cancelled"). Every
    // failure throws StationError (the network numbers, or FailureStatus
    // when the node answers with one).
    QList<ToolkitDataset> run(const ToolkitDataset& identifier, const std::atomic<bool>* cancel = nullptr) const;

private:
    DicomPeer peer_;
    NetworkTimeouts timeouts_;
    Level level_;
};

}  // namespace station
