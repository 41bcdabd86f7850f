#pragma once

#include <QString>

namespace station {

// A name from outside the station (a line of a settings file, an image's
// attribute) that becomes one entry of a folder: a body part's preset
// folder, a detector RAW file. Checked before any path is built from it, so
// that it cannot reach another folder.
class PlainName {
public:
    // One path component: not empty, not "." or "..", no "/" or "\", no
    // control characters, at most 255 characters.
    static bool isPlain(const QString& name);
};

}  // namespace station
