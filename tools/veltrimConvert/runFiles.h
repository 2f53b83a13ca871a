// The files of one run that an interruption must not leave behind: the hand-over while it has a name, and the new
// output while it has one. Natively SIGINT, SIGTERM and SIGHUP remove them (a handler that does only what a handler
// may: lstat, unlink, raise) and then end the process as the signal would have; on Windows the console's Ctrl+C,
// Ctrl+Break and close do (on a thread of the system's, before the process ends as it would have). What no handler
// can see, SIGKILL or a killed process, the files themselves see to where the system lets them (fileIo.h's NewFile).
#pragma once

#include "platform/fileIo.h"

#include <filesystem>

enum class RunFile {
    HandOver = 0,
    NewOutput,
    Count, // not a file: the number of them
};

// Installs the handlers; once, before the run makes any file. A signal the process was started to ignore stays
// ignored.
void removeRunFilesWhenInterrupted();

// Notes `name` as the run's file `which`: the file open as `file` has it, or is about to get it. Natively a handler
// removes the name only while it leads to that very file.
void noteRunFile(RunFile which, const std::filesystem::path& name, const NativeFile& file);
// The file has gone (or is the user's now): a handler leaves its name alone.
void forgetRunFile(RunFile which);
