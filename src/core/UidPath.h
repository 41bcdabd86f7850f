#pragma once

#include <QString>

namespace station {

// UIDs double as file names (an image is ImageStore + UID + ".dcm", its
// thumbnail + ".jpg", a received image lands in the inbox as UID + ".dcm").
// A UID comes from outside the station, so every writer of a UID-named file
// goes through fileIn(): it accepts only what DICOM allows in a UID and makes
// sure the path it builds names a file directly inside the folder.
class UidPath {
public:
    static constexpr int MaxUidLength = 64;

    // Digits and dots, 1 to 64 characters, no empty component (so no leading,
    // trailing or double dot). Leading zeros inside a component are accepted:
    // older devices write them and they cannot escape a folder.
    static bool isValidUid(const QString& uid);

    // folder + uid + extension (extension with its dot, ".dcm"). Throws
    // StationError InvalidCall for an invalid UID, naming the UID with its
    // control characters escaped so that a log line stays one line.
    static QString fileIn(const QString& folder, const QString& uid, const QString& extension);

    // The UID as a log line may show it: at most 80 characters, control
    // characters as \xNN.
    static QString printable(const QString& uid);
};

}  // namespace station
