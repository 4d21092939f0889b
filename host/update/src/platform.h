#pragma once
// The self-update's view of the machine it runs on. Every name that depends on
// the build target (operating system and processor names, executable file
// names) and every process/file facility the update needs lives behind this
// header, implemented once per platform (platform_posix.cpp for Linux).
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::update::platform {

// Operating system and processor names as release manifests spell them
// ("linux", "amd64" on x86-64 Linux).
std::string_view osName();
std::string_view archName();

// File name of the client executable inside a release archive ("orvane-client").
std::string_view clientExecutableName();
// File name of the helper copy in the update's temporary folder
// ("orvane-client-updater").
std::string_view helperExecutableName();

// "<op> <path>: <system message>", the form every file error takes.
std::string pathError(std::string_view op, std::string_view path, int err);
// "<op> <from> <to>: <system message>".
std::string linkError(std::string_view op, std::string_view from, std::string_view to, int err);

// Full path of the running executable, or an error text.
bool currentExecutablePath(std::string& out, std::string& error);
long long currentProcessId();

// The system's temporary folder ($TMPDIR, else /tmp).
std::string temporaryDirectory();

// Creates a new folder `parent`/`prefix`<unique suffix> readable only by the
// owner. Returns false with an error text on failure.
bool makeUniqueDirectory(const std::string& parent, std::string_view prefix, std::string& out, std::string& error);

// Starts argv[0] with the given argument list in a session of its own: it
// inherits the environment and working folder, is not waited for, and outlives
// this process. Returns an empty string once the program is running, else
// the start error.
std::string launchDetached(const std::vector<std::string>& argv);

// Waits until the process `pid` has ended (or there is none), at most
// `limit`. True when it has ended; false when it still runs.
bool waitForProcessExit(long long pid, std::chrono::milliseconds limit);

// The folder part of a path ("." when there is none).
std::string parentDirectory(const std::string& path);

}  // namespace orvane::update::platform
