#pragma once

#include <QString>
#include <QStringList>

namespace station {

// What a value must be before the options dialog stores it as a setting.
// Each rule answers for one kind of value; the caller decides whether an
// empty text means "not configured" and is therefore fine.
class SettingRules {
public:
    // Decimal digits naming a TCP port, 1 to 65535.
    static bool isPort(const QString& text);
    // An application entity title: 1 to 16 characters of the DICOM default
    // repertoire without the backslash (the value separator) and without
    // control characters. Blanks are allowed; a title of blanks only is not.
    static bool isAeTitle(const QString& text);
    // Decimal digits whose value lies in minimum..maximum.
    static bool isNumberIn(const QString& text, int minimum, int maximum);

    // A folder that exists, or can be created, and takes new files: missing
    // levels are created and a file is written and removed again. When the
    // folder does not pass, the levels this call created are removed again,
    // so a refused value leaves nothing behind. Relative paths never pass:
    // they would depend on the folder the station was started from.
    static bool makeWritableFolder(const QString& folder);
};

}  // namespace station
