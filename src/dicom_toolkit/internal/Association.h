#pragma once

// The requesting side of one DICOM association, for every service of the
// toolkit that talks to another node (storage, verification, worklist and
// patient queries, print). It connects, negotiates the presentation contexts
// it is given, applies the connect / association / DIMSE timeouts, switches
// Nagle's algorithm off, releases or aborts cleanly and turns every DCMTK
// failure into a StationError with a number of its own (31101 refused,
// 31102 unreachable, 31103-31105 timeouts, 31106 rejected, 31107 aborted,
// 31108 no accepted context; see StationError.h) whose description names the
// node and the step that failed.
//
// Everything here blocks: call it on a worker thread, never on the thread
// that paints the windows. How a service uses it, for example a worklist
// query (C-FIND):
//
//   Association association(peer, timeouts,
//       {{UID_FINDModalityWorklistInformationModel, Association::uncompressedSyntaxes()}},
//       QStringLiteral("worklist query"));
//   const T_ASC_PresentationContextID context =
//       association.acceptedContext(UID_FINDModalityWorklistInformationModel);  // throws 31108
//   T_DIMSE_C_FindRQ request{};
//   request.MessageID = association.nextMessageId();
//   OFStandard::strlcpy(request.AffectedSOPClassUID, UID_FINDModalityWorklistInformationModel,
//                       sizeof(request.AffectedSOPClassUID));
//   request.DataSetType = DIMSE_DATASET_PRESENT;
//   request.Priority = DIMSE_PRIORITY_MEDIUM;
//   T_DIMSE_C_FindRSP response{};
//   DcmDataset* detail = nullptr;
//   association.check(DIMSE_findUser(association.get(), context, &request, &identifier, responseCount,
//                                    callback, &results, DIMSE_NONBLOCKING, association.dimseTimeout(),
//                                    &response, &detail),
//                     "C-FIND");   // aborts and throws on a broken or timed-out exchange
//   delete detail;
//   association.release();        // the destructor aborts an association not released
//
// A print session does the same with the print management SOP classes and
// DIMSE_createUser / DIMSE_setUser / DIMSE_actionUser.

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/internal/Dcmtk.h"

#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <csignal>
#include <string>
#include <vector>

namespace station {
class StationError;
}

namespace station::toolkit {

// Writing to a socket the peer has closed raises SIGPIPE, which would end
// the station. While one lives, the calling thread has SIGPIPE blocked (the
// write fails with EPIPE instead); a signal raised meanwhile is consumed
// before the thread's mask is restored.
class SigpipeBlock {
public:
    SigpipeBlock();
    ~SigpipeBlock();
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t previous_;
    bool wasBlocked_ = false;
};

class Association {
public:
    struct Context {
        std::string abstractSyntax;
        std::vector<std::string> transferSyntaxes;  // proposed, preferred first
    };

    // Explicit, then implicit VR little endian.
    static std::vector<std::string> uncompressedSyntaxes();

    // Connects and negotiates. Throws StationError (the peer is checked first).
    Association(const DicomPeer& peer, const NetworkTimeouts& timeouts, const std::vector<Context>& contexts,
                const QString& operation);
    ~Association();
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;

    T_ASC_Association* get() const { return association_; }
    const DicomPeer& peer() const { return peer_; }
    int dimseTimeout() const { return timeouts_.dimseSeconds; }
    DIC_US nextMessageId() { return association_->nextMsgID++; }

    // The accepted context of an abstract syntax; with a preference list, the
    // one whose accepted transfer syntax comes first in it. Throws
    // NoPresentationContext when the peer accepted none.
    T_ASC_PresentationContextID acceptedContext(const std::string& abstractSyntax,
                                                const std::vector<std::string>& preferred = {}) const;
    std::string acceptedTransferSyntax(T_ASC_PresentationContextID context) const;

    // A failed DIMSE exchange leaves the association unusable: it is
    // aborted and the failure thrown, described as `what` ("C-STORE").
    void check(const OFCondition& result, const char* what);

    // Releases; a peer that does not confirm the release is aborted. Never throws.
    void release() noexcept;
    void abort() noexcept;

private:
    SigpipeBlock sigpipe_;
    DicomPeer peer_;
    NetworkTimeouts timeouts_;
    QString operation_;
    T_ASC_Network* network_ = nullptr;
    T_ASC_Association* association_ = nullptr;
};

// What a DCMTK network condition means, as the station's error: the node,
// the step and DCMTK's own text.
StationError networkError(const OFCondition& condition, const DicomPeer& peer, const QString& step);

// Prepares the association's socket. Nagle's algorithm goes off: DCMTK
// leaves it on, which delays every small answer (a C-STORE response) by up to
// 40 ms. Sends and blocking reads get the longer of the association and DIMSE
// timeouts, so that a node that stops reading or never confirms a release
// cannot hold the station (DCMTK bounds only the waits it selects on).
// The socket is also closed on exec: DCMTK leaves it open for programs the
// station starts, which would keep the connection alive after it ended.
void tuneSocket(T_ASC_Association* association, const NetworkTimeouts& timeouts);

// The listening socket of an acceptor network is closed on exec, so that a
// program the station starts (the acquisition program, the worklist import)
// does not keep the receiving port taken after the service stopped.
void closeOnExec(T_ASC_Network* network);

// Makes the network layer ready once per process (dictionary, codecs).
void ensureNetworkReady();

}  // namespace station::toolkit
