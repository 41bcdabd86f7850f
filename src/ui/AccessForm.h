#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace station {

// Asks for the administrator password that unlocks the administrator area of
// the options dialog. The right password (exact, case-sensitive) sets the
// caller's administrator flag and closes; a wrong one clears the flag and
// turns the box red until it is edited; Cancel leaves the flag as it was.
class AccessForm : public QDialog {
    Q_OBJECT
public:
    static inline const QString AdministratorPassword = QStringLiteral("Rok$tel7bnar");

    AccessForm(const Logger& logger, LanguageTexts& texts, bool& administrator, QWidget* parent = nullptr);

    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    bool showsRejection() const;

    static inline const QColor RejectedColour = QColor(255, 0, 0);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setBoxColour(const QColor& colour);

    bool& administrator_;
};

}  // namespace station
