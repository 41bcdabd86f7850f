#pragma once

#include <QString>

namespace station {

// Shows "Error #n: description" to the user. The window layer supplies a
// message-box implementation; logic code and tests use a recording one.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void showCriticalError(const QString& text) = 0;
};

}  // namespace station
