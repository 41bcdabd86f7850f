#pragma once

#include <QString>

namespace station {

// What the user is asked and told during a send. The main window answers
// with message boxes; tests answer from a script.
class TransferDialogs {
public:
    enum class Choice { Retry, Cancel };

    virtual ~TransferDialogs() = default;
    // A batch image failed on some node: Retry sends it to every node again.
    // Caption: the application title.
    virtual Choice askRetry(const QString& failureText) = 0;
    // A single send failed on some node (OK box, application title).
    virtual void showFailure(const QString& failureText) = 0;
    // A single send succeeded: message 9 (information box, application title).
    virtual void showSuccess(const QString& text) = 0;
    // The end of a batch: "3 / 4 " + message 45 or 65 (information box with
    // the application's default caption).
    virtual void showSummary(const QString& text) = 0;
};

}  // namespace station
