/*
 * Maps thrown objects to an error number and text, and records each failure.
 */
#include "core/ErrorGuard.h"

namespace station {

std::pair<int, QString> ErrorGuard::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StationError& e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc&) {
        return {StationError::OutOfMemory, QStringLiteral("Out of memory")};
    } catch (const std::exception& e) {
        return {StationError::InvalidCall, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {StationError::InvalidCall, QStringLiteral("Unknown error")};
    }
}

void ErrorGuard::fail(std::exception_ptr error, ErrorReporter* reporter) noexcept
{
    // The count rises first, so a failure counts even when showing or logging it throws.
    ++failures_;
    try {
        const auto [number, description] = describe(error);
        // The message is shown before the line is logged; a throw from either is swallowed, since
        // fail() is noexcept.
        if (reporter)
            reporter->showCriticalError(QStringLiteral("Error #") + QString::number(number)
                                        + QStringLiteral(": ") + description);
        logger_.logError(number, description, source_);
    } catch (...) {
    }
}

}  // namespace station
