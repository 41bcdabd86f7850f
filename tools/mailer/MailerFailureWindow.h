#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace station::mailer {

// The mail program's own small window for a mail that did not go out: what
// failed, in the station's language, and the reason.
class MailerFailureWindow : public QDialog {
    Q_OBJECT
public:
    MailerFailureWindow(LanguageTexts& texts, const Logger& logger, const QString& reason, QWidget* parent = nullptr);

    QLabel* headline = nullptr;
    QLabel* reason = nullptr;
    QPushButton* okButton = nullptr;
};

}  // namespace station::mailer
