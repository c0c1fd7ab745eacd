// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file "config.zmb": four search paths and the printer
// type, read at start and rewritten by the settings editor (F9).
#pragma once

#include <string>

#include "screen/ui.hpp"

namespace config {

void LoadConfig();
void ConfigEditor();  // F9

}  // namespace config
