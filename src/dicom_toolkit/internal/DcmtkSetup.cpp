#include "dicom_toolkit/internal/Dcmtk.h"

#include "core/StationError.h"

#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

#include <mutex>

namespace station::toolkit {

void ensureDcmtkReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    });
    if (!dcmDataDict.isDictionaryLoaded())
        throw StationError(StationError::ToolkitError,
                           QStringLiteral("The DICOM data dictionary is not loaded (check DCMDICTPATH)"));
}

QString conditionText(const OFCondition& condition)
{
    return QString::fromLocal8Bit(condition.text());
}

}  // namespace station::toolkit
