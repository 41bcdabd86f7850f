/*
 * Prepares the DICOM library for the toolkit and turns its conditions into text. Decoder
 * registration and the console log change each run once per process, guarded by std::call_once, so
 * concurrent first callers do not repeat them. The dictionary check runs on every call to
 * ensureDcmtkReady, so a missing dictionary keeps throwing.
 */
#include "dicom_toolkit/internal/Dcmtk.h"

#include "core/StationError.h"

#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>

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
    // Outside the once-block, so a failed check is not remembered as done.
    if (!dcmDataDict.isDictionaryLoaded())
        throw StationError(StationError::ToolkitError,
                           QStringLiteral("The DICOM data dictionary is not loaded (check DCMDICTPATH)"));
}

void quietConsoleLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OFLog::getLogger("dcmtk");  // DCMTK's default set-up first
        // A threshold is only ever raised to WARN, never lowered, so an appender already set
        // stricter keeps its setting.
        for (auto& appender : dcmtk::log4cplus::Logger::getRoot().getAllAppenders())
            if (appender->getThreshold() < dcmtk::log4cplus::WARN_LOG_LEVEL)
                appender->setThreshold(dcmtk::log4cplus::WARN_LOG_LEVEL);
    });
}

QString conditionText(const OFCondition& condition)
{
    return QString::fromLocal8Bit(condition.text());
}

}  // namespace station::toolkit
