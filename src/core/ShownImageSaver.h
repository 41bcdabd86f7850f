#pragma once

#include "core/PendingMove.h"

namespace station {

// The image on screen, saved before something takes its place: the strip
// removing an entry, a new study, a new image from the inbox. Saving and
// replacing the stored file are two steps because the viewer has to let go
// of the stored file in between.
class ShownImageSaver {
public:
    virtual ~ShownImageSaver() = default;
    // Saves the image on screen with the current patient data; an empty
    // move when nothing is shown.
    virtual PendingMove saveShownImage() = 0;
    // The saved image replaces its stored file. A move that fails never
    // loses the saved copy: it is kept, logged, and replaces the stored file
    // at the next switch of images or at exit. False when it is still waiting.
    virtual bool settle(const PendingMove& move) = 0;
};

}  // namespace station
