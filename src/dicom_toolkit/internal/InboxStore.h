#pragma once

#include "core/Logger.h"
#include "dicom_toolkit/internal/Dcmtk.h"

#include <dcmtk/dcmnet/dimse.h>

#include <QString>

namespace station::toolkit {

// The answer to one received image: checked, written into the inbox and
// named after its UID, or refused with a failure status and a log line under
// "dcmServer ImageReceivedAsync".
class InboxStore {
public:
    InboxStore(QString inboxFolder, const Logger& logger) : inbox_(std::move(inboxFolder)), logger_(logger) {}

    // The DIMSE status for the request whose data set arrived (nullptr when
    // none did). On success *storedPath names the file in the inbox.
    Uint16 store(DcmDataset* dataset, const T_DIMSE_C_StoreRQ& request, const QString& callingAeTitle,
                 QString* storedPath) const;

private:
    Uint16 refuse(Uint16 status, int number, const QString& reason) const;

    QString inbox_;
    const Logger& logger_;
};

}  // namespace station::toolkit
