#pragma once

// The caption loader serves the windows of every subsystem and lives in core;
// this name stays until the main window's sources include it from there.
#include "core/CaptionLoader.h"
