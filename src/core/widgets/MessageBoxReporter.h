#pragma once

#include "core/ErrorReporter.h"

#include <QPointer>
#include <QWidget>

namespace station {

// "Error #n: text" in a critical message box titled with the station title.
class MessageBoxReporter : public ErrorReporter {
public:
    MessageBoxReporter(QWidget* owner, QString title) : owner_(owner), title_(std::move(title)) {}
    void showCriticalError(const QString& text) override;

private:
    QPointer<QWidget> owner_;
    QString title_;
};

}  // namespace station
