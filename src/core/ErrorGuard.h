#pragma once

#include "core/ErrorReporter.h"
#include "core/Logger.h"
#include "core/StationError.h"

#include <QString>
#include <exception>
#include <new>
#include <utility>

namespace station {

// The station's single error mechanism. A guard is named by the source text
// its failures are logged under ("MainForm Form_Load", "Mainform Timer1_Timer")
// and offers the three ways an operation may deal with a failure:
//   step()      log and continue with the next statement,
//   orDefault() log and leave with the operation's default result,
//   report()    show "Error #n: text", log and leave.
class ErrorGuard {
public:
    ErrorGuard(const Logger& logger, QString source) : logger_(logger), source_(std::move(source)) {}

    const QString& source() const { return source_; }
    int failures() const { return failures_; }

    // Log and continue. Returns true when the statement completed.
    template <class F>
    bool step(F&& statement) noexcept
    {
        return capture(std::forward<F>(statement), nullptr);
    }

    // Log and leave: the body's result, or the default after a failure.
    template <class T, class F>
    T orDefault(T defaultResult, F&& body) noexcept
    {
        T result = defaultResult;
        if (!capture([&] { result = body(); }, nullptr))
            return defaultResult;
        return result;
    }

    // Report, log and leave. Returns true when the body completed.
    template <class F>
    bool report(ErrorReporter& reporter, F&& body) noexcept
    {
        return capture(std::forward<F>(body), &reporter);
    }

    // The number and description any thrown object maps to.
    static std::pair<int, QString> describe(std::exception_ptr error);

private:
    template <class F>
    bool capture(F&& body, ErrorReporter* reporter) noexcept
    {
        try {
            body();
            return true;
        } catch (...) {
            fail(std::current_exception(), reporter);
            return false;
        }
    }

    void fail(std::exception_ptr error, ErrorReporter* reporter) noexcept;

    const Logger& logger_;
    QString source_;
    int failures_ = 0;
};

}  // namespace station
