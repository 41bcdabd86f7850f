/*
 * Runs one C-ECHO against a peer. It uses a fresh association that offers only the verification
 * class with uncompressed syntaxes. Any transport failure or non-success status becomes a
 * StationError.
 */
#include "dicom_toolkit/DicomEcho.h"

#include "core/StationError.h"
#include "dicom_toolkit/internal/Association.h"

namespace station {

using toolkit::Association;

void DicomEcho::verify(const DicomPeer& peer, const NetworkTimeouts& timeouts)
{
    Association association(peer, timeouts, {{UID_VerificationSOPClass, Association::uncompressedSyntaxes()}},
                            QStringLiteral("verification"));
    association.acceptedContext(UID_VerificationSOPClass);
    DIC_US status = 0;
    DcmDataset* detail = nullptr;
    const OFCondition result = DIMSE_echoUser(association.get(), association.nextMessageId(), DIMSE_NONBLOCKING,
                                              association.dimseTimeout(), &status, &detail);
    // The status detail is not used and is freed at once.
    delete detail;
    // A failed exchange is reported before the release; a completed echo is released first, and a
    // non-success status then throws with the status as four hex digits.
    association.check(result, "C-ECHO");
    association.release();
    if (status != STATUS_Success)
        throw StationError(StationError::FailureStatus,
                           QStringLiteral("DICOM verification with %1: the node answered with status 0x%2")
                               .arg(peer.describe())
                               .arg(status, 4, 16, QLatin1Char('0')));
}

}  // namespace station
