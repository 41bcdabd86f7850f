#pragma once

#include "core/StationContext.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace station {

// The about box: the station's logo, version, owner line and legal notice.
class AboutForm : public QDialog {
    Q_OBJECT
public:
    explicit AboutForm(StationContext& context, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopy = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* cmdOK = nullptr;

    // The notice in English; the language database holds it in each language.
    static QString legalNotice();
    static QString logoPath(const QString& appFolder) { return appFolder + QStringLiteral("/icons/logo.bmp"); }
};

}  // namespace station
