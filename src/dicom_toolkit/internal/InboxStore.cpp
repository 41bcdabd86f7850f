/*
 * Answers one C-STORE request by checking the received data set and writing it into the inbox, or
 * by refusing it. The check needs a data set, and its SOP Instance and SOP Class UIDs must equal
 * the ones the request announced. The file is then named after that UID. Every refusal goes
 * through refuse, which logs the reason and returns the DIMSE status. Disk, path, permission and
 * memory failures become an out-of-resources status, and any other StationError becomes
 * cannot-understand.
 */
#include "dicom_toolkit/internal/InboxStore.h"

#include "core/StationError.h"
#include "core/UidPath.h"

namespace station::toolkit {

namespace {

const QString Source = QStringLiteral("dcmServer ImageReceivedAsync");

// A missing element leaves value empty, so the result is an empty string rather than an error;
// trimming lets it compare equal to the request's trimmed UID.
QString uidOf(DcmDataset& dataset, const DcmTagKey& key)
{
    OFString value;
    dataset.findAndGetOFString(key, value);
    return QString::fromLatin1(value.c_str()).trimmed();
}

// These numbers mean the station failed to store the data, as opposed to the data being unusable,
// and they decide between the two refusal statuses in store.
bool isWriteFailure(int number)
{
    return number == StationError::DiskFull || number == StationError::PathFileAccessError
           || number == StationError::PathNotFound || number == StationError::PermissionDenied
           || number == StationError::OutOfMemory;
}

}  // namespace

Uint16 InboxStore::refuse(Uint16 status, int number, const QString& reason) const
{
    logger_.logError(number, reason, Source);
    return status;
}

Uint16 InboxStore::store(DcmDataset* dataset, const T_DIMSE_C_StoreRQ& request, const QString& callingAeTitle,
                         QString* storedPath) const
{
    const QString announced = QString::fromLatin1(request.AffectedSOPInstanceUID).trimmed();
    // The calling AE title passes through UidPath::printable before it reaches any log line.
    const QString from = QStringLiteral(" (from %1)").arg(UidPath::printable(callingAeTitle));
    if (!dataset)
        return refuse(STATUS_STORE_Error_CannotUnderstand, StationError::Explanatory,
                      QStringLiteral("Received image without data set refused") + from);
    const QString uid = uidOf(*dataset, DCM_SOPInstanceUID);
    const QString sopClass = uidOf(*dataset, DCM_SOPClassUID);
    // Both UIDs must match exactly: a data set without SOP Instance UID gives "" and is refused
    // against any non-empty announced UID.
    if (uid != announced || sopClass != QString::fromLatin1(request.AffectedSOPClassUID).trimmed())
        return refuse(STATUS_STORE_Error_DataSetDoesNotMatchSOPClass, StationError::Explanatory,
                      QStringLiteral("Received image refused: its SOP Instance UID \"%1\" or class does not match "
                                     "the request's \"%2\"")
                              .arg(UidPath::printable(uid), UidPath::printable(announced))
                          + from);
    try {
        // The name comes from the data set's UID, already checked to equal the announced one.
        const QString path = UidPath::fileIn(inbox_, uid, QStringLiteral(".dcm"));
        writeReceivedFile(*dataset, path, callingAeTitle);
        // storedPath is optional; it is set only on success.
        if (storedPath)
            *storedPath = path;
        return STATUS_Success;
    } catch (const StationError& e) {
        if (isWriteFailure(e.number()))
            return refuse(STATUS_STORE_Refused_OutOfResources, e.number(),
                          QStringLiteral("Received image %1 not stored: %2").arg(uid, e.description()) + from);
        // Any other StationError from naming or writing is taken as a fault of the received data.
        return refuse(STATUS_STORE_Error_CannotUnderstand, e.number(),
                      QStringLiteral("Received image refused: %1").arg(e.description()) + from);
    } catch (const std::bad_alloc&) {
        return refuse(STATUS_STORE_Refused_OutOfResources, StationError::OutOfMemory,
                      QStringLiteral("Received image %1 not stored: out of memory").arg(UidPath::printable(uid)) + from);
    }
}

}  // namespace station::toolkit
