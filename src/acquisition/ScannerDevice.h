#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace station {

// One scanner the scanner library found: its unique name and what it says
// about itself.
struct ScannerDevice {
    QString name;  // "test:0", "genesys:libusb:001:004", "net:host:..."
    QString vendor;
    QString model;
    QString type;  // "flatbed scanner", "virtual device", ...

    // "Vendor Model (type) - name" for lists the user chooses from: two
    // scanners of one model differ by their names only.
    QString label() const
    {
        QString text = (vendor + QLatin1Char(' ') + model).trimmed();
        if (!type.isEmpty())
            text += QStringLiteral(" (") + type + QLatin1Char(')');
        return text.isEmpty() ? name : text + QStringLiteral(" - ") + name;
    }
    bool operator==(const ScannerDevice&) const = default;
};

}  // namespace station

Q_DECLARE_METATYPE(station::ScannerDevice)
