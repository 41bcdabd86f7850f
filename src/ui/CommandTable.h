#pragma once

#include "ui/MainCommand.h"

#include <QString>
#include <span>

namespace station {

// What must hold before a control's command runs.
enum class CommandGuard {
    None,
    CurrentImage,    // an image is selected in the viewer; otherwise nothing happens
    ViewerImage,     // the viewer shows at least one image; otherwise nothing happens
    WorklistNode,    // a worklist node is configured or the local import is on
    SendFromViewer,  // the emergency patient is completed first; an image is shown and archive node 1 is set
    SendFromStrip,   // the strip holds an image and archive node 1 is set
};

// One control of the main window and the command it leads to. The control is
// named by its object name: the control's name, name_index for arrays, or
// toolbar_key for toolbar buttons (keys compare case-sensitively).
struct CommandRoute {
    const char* control;
    MainCommand command;
    CommandGuard guard;
};

// A guard and the message the user sees when it fails (0: nothing is shown).
struct GuardMessage {
    CommandGuard guard;
    int message;
};

// The single list of every routed control of the main window.
class CommandTable {
public:
    static std::span<const CommandRoute> routes();
    static std::span<const GuardMessage> guardMessages();
    static const CommandRoute* find(const QString& control);
    static int failureMessage(CommandGuard guard);
    // The question asked before sending for the emergency placeholder patient.
    static constexpr int EmergencySendQuestion = 67;
};

}  // namespace station
