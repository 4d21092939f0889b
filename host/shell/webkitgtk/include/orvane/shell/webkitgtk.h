#pragma once
// The Linux window: GTK 4 with a WebKitGTK 6.0 web view showing the console at
// orvane://console/.
#include <string>

#include "orvane/shell.h"

namespace orvane::shell {

// Opens the window and runs until it is closed or a quit is requested through
// the run context. Returns an empty string on a normal end, else the error text.
// Call once per process, from the main thread.
std::string runWebKitGtk(const ShellConfig& config);

}  // namespace orvane::shell
