#pragma once

namespace station {

// What a confirmed options dialog changed that the main window applies at
// once. Everything else takes effect where it is next read (the language and
// the image storage folder at the next start).
struct OptionChanges {
    // "TouchScreen" or "MammoButtons" changed: show the other command panel,
    // show or hide the view positions.
    bool commandPanels = false;
    // "AutoListen" or "ReceivingPort" changed. The storage service moves from
    // previousReceivingPort to the new port, or starts when newly enabled.
    bool storageService = false;
    int previousReceivingPort = 0;
    // "ImportLocalGDT" changed; the dialog has started or is ending the local
    // worklist import program already.
    bool localWorklistImport = false;
    // "GUI"/"Language" changed: the new language shows at the next start.
    bool language = false;
};

}  // namespace station
