#include "dicom_toolkit/NewUID.h"

#include <QUuid>

namespace station {

QString NewUID()
{
    // "2.25." + the 128 bits of a random UUID as one decimal number: unique
    // without a registered root, and at most 5 + 39 = 44 characters.
    const QByteArray raw = QUuid::createUuid().toRfc4122();
    unsigned __int128 value = 0;
    for (char byte : raw)
        value = (value << 8) | static_cast<unsigned char>(byte);
    char digits[40];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    QString uid = QStringLiteral("2.25.");
    while (n > 0)
        uid += QLatin1Char(digits[--n]);
    return uid;
}

}  // namespace station
