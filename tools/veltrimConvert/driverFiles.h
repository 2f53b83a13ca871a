// The driver's own files on the way from the user's input to the user's output, and nothing else:
//  - the hand-over, the second name of the input that the engine loads and deletes: a hard link in the temporary
//    folder where the file system makes one whose name can be deleted again (no byte copied), else a copy; either way
//    created under a new name that nobody can guess, never over a file or link already there, and of the very file
//    that was opened as the input (through any link);
//  - the output, which goes where a plain write to its name would put it: a pipe or a device is written as it is,
//    "-" and /dev/stdout are the standard output, and a plain file (through any link, which stays) or a name not yet
//    taken gets a new file beside it that is put in its place only once the job has succeeded, written through to
//    the disk, so that a failed run leaves that file (and the input, when the two are one file) byte for byte as it
//    was.
// The user's input is never opened for writing, whatever name the output has; no name comparison is needed to
// convert a file onto itself.
#pragma once

#include "platform/fileIo.h"

#include <filesystem>

// A name in `folder` that nobody can guess: `prefix`, 32 hexadecimal digits of the system's random source, `suffix`.
// Empty when the system gives no random bytes.
std::filesystem::path unguessableName(const std::filesystem::path& folder, const char* prefix, const char* suffix);

// The hand-over of one input. The engine deletes it as it loads it; should it be left (a load that failed, or a
// deletion the system refused), it goes with the record. Its name is known to this run alone.
class HandOver {
public:
    HandOver() = default;
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Makes the hand-over of the plain file `input` leads to in the temporary folder; false when it is no plain file
    // or neither a link nor a copy could be made.
    bool make(const std::filesystem::path& input);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_; // empty when nothing was made
};

// The output of one run.
class Output {
public:
    // How the output is written.
    enum class Way {
        Streamed, // to the standard output
        AsItIs,   // into the pipe or device the name leads to
        Replaced, // into a new file beside the plain file (or free name) the name leads to, put in its place at the end
    };
    // How the end went.
    enum class [[nodiscard]] End{
        Ok = 0,    // the document is where the output's name leads
        Failed,    // nothing of the user's changed (a pipe or device holds what was written so far)
        LeftAside, // on Windows: the system removed the old output but could not put the new one in its place, which
                   // keeps its own name (leftAside): the only copy of the converted document
    };

    Output() = default;
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Opens what the job writes into; false when the output cannot be written there (a folder, a link that leads
    // nowhere that Wine does not show, a folder that does not exist).
    bool open(const std::filesystem::path& output);
    Way way() const { return way_; }
    // The file the job writes into, to be handed to the job's output once (for a new file a second handle of it).
    NativeFile takeWriter();
    // The new file's name while it can be found under one (the input guard removes it), else empty.
    std::filesystem::path namedNewFile() const;
    // Where the converted document was left aside (End::LeftAside).
    const std::filesystem::path& leftAside() const { return leftAside_; }
    // After the job's output was closed: for a new file, written through to the disk, given its name and put in the
    // output's place.
    End finish();

private:
    Way way_ = Way::Replaced;
    NativeFile writer_;            // what the job writes into until it is taken
    NewFile newFile_;              // Way::Replaced: the new file
    std::filesystem::path target_; // Way::Replaced: the file (or free name) it replaces
    std::filesystem::path leftAside_;
};
