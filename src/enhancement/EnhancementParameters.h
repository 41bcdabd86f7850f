#pragma once

#include "enhancement/EnhancementSettings.h"

#include <QString>

namespace station {

// The parameter files of the enhancement, plain "key = value" lines ("#"
// starts a comment, keys are compared without case, blanks are trimmed):
//
//   kernel   = 16               largest structure enhanced, in pixels (1 .. 4096)
//   gains    = 1.6 1.8 1.5 1.2  band gains, finest first (1 to 12 values, 0 .. 10, blanks or tabs between)
//   residual = 1.0              gain below the coarsest band (0 .. 4)
//   noise    = 2.5              noise limit in noise deviations (0 .. 100)
//   limit    = 0.08             largest change per band, fraction of the range (0 .. 1)
//
// Each strength has a station-wide file beside the station ("soft.gop",
// "medium.gop", "strong.gop") and one per body part ("LUT/<body part>/
// enhancement_weak.par", "_medium.par", "_strong.par"). The station-wide file
// is read first and the body part's values replace its values; between them
// the kernel and the gains must be given. Shipped files: the noise limit and
// the change limit in the station-wide files, kernel and gains per body part.
class EnhancementParameters {
public:
    enum Strength { Soft = 0, Medium = 1, Strong = 2 };

    // "enhancement_weak.par", "enhancement_medium.par", "enhancement_strong.par".
    static QString parameterFileName(int strength);
    // "soft.gop", "medium.gop", "strong.gop".
    static QString globalFileName(int strength);
    // "soft", "medium", "strong".
    static QString strengthName(int strength);

    // Reads one file over the given settings. A missing or unreadable file,
    // an unknown key, a line without "=" or a value out of its range throws
    // StationError naming the file and line.
    static void readInto(const QString& path, EnhancementSettings& settings, bool* kernelSeen = nullptr,
                         bool* gainsSeen = nullptr);
    // The station-wide file (none when empty), then the body part's file.
    static EnhancementSettings load(const QString& parameterFile, const QString& globalFile = QString());
};

}  // namespace station
