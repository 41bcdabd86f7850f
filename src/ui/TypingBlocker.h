#pragma once

// The typing blocker serves the windows of every subsystem and lives in
// core/widgets; this name stays until the main window's sources include it
// from there.
#include "core/widgets/TypingBlocker.h"
