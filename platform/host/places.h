// Where the device keeps its files on this machine, and the help text that tells the user.
#pragma once

#include <functional>
#include <string>

struct DeviceOptions;

// getenv, or a stand-in in tests.
using EnvLookup = std::function<const char*(const char*)>;

// The usage lines that every error message ends with.
extern const char kDeviceUsage[];

// The program's folder when --program-dir is not given: $XDG_DATA_HOME/fernwick, or
// $HOME/.local/share/fernwick when XDG_DATA_HOME is unset or not an absolute path (the home from the
// password database when HOME is unset).
std::string DefaultProgramDir(const EnvLookup& env);

// Makes the folder and its missing parents (those it makes are the user's alone). Empty when the
// folder is there afterwards; otherwise why it is not, for the user.
std::string MakeFolder(const std::string& dir);

// The --help text: the options, the files (with their places for these options), the environment
// variables and the exit codes.
std::string HelpText(const DeviceOptions& options, const EnvLookup& env);
// --version: the version, the copyright and the licence.
std::string VersionText();
