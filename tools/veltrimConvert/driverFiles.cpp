// The driver's own files; see driverFiles.h.
#include "driverFiles.h"

#include "mtef/hexText.h"
#include "runFiles.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {
constexpr size_t kNameRandomBytes = 16; // 128 bits: no name another program could guess or hit by chance
// The names by which a user asks for the standard output.
const fs::path kStandardOutputNames[] = {"-", "/dev/stdout"};

// The temporary folder, or the current folder where the system names none.
fs::path temporaryFolder() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error)
        folder = fs::current_path(error);
    return folder;
}

bool namesStandardOutput(const fs::path& output) {
    for (const fs::path& name : kStandardOutputNames) {
        if (output == name)
            return true;
    }
    return false;
}
} // namespace

fs::path unguessableName(const fs::path& folder, const char* prefix, const char* suffix) {
    uint8_t bytes[kNameRandomBytes] = {};
    if (!fillWithSystemRandom(bytes, sizeof bytes))
        return {};
    std::string name(prefix);
    appendHexText(name, bytes, sizeof bytes);
    name += suffix;
    return folder / name;
}

HandOver::~HandOver() {
    if (!path_.empty())
        (void)deleteNativeFile(path_);
    forgetRunFile(RunFile::HandOver);
}

bool HandOver::make(const fs::path& input) {
    path_.clear();
    // Opened once, through any link: the link or copy is made of this very file, which a FIFO or folder put in its
    // place meanwhile is not.
    NativeFile source;
    if (!source.openForReading(input) || !source.isPlainFile())
        return false;
    const fs::path name = unguessableName(temporaryFolder(), "veltrimConvert-", ".rtf");
    if (name.empty())
        return false;
    noteRunFile(RunFile::HandOver, name, source);
    if (source.linkAs(name)) {
        path_ = name;
        return true;
    }
    // A copy is whole before it has its name.
    NewFile copy;
    if (!copy.create(name))
        return false;
    noteRunFile(RunFile::HandOver, name, copy.file());
    if (!copyOpenFile(source, copy.file()) || !copy.publish())
        return false;
    copy.release();
    path_ = name;
    return true;
}

Output::~Output() {
    newFile_.remove();
    forgetRunFile(RunFile::NewOutput);
}

bool Output::open(const fs::path& output) {
    if (namesStandardOutput(output)) {
        way_ = Way::Streamed;
        return writer_.openStandardOutput();
    }
    if (writer_.openDeviceForWriting(output)) {
        way_ = Way::AsItIs;
        return true;
    }
    way_ = Way::Replaced;
    // Where a plain write through the name would land: the link stays, the file it leads to is replaced.
    target_ = finalNameOf(output);
    std::error_code error;
    const fs::file_status status = fs::status(target_, error);
    if (target_.empty() || (fs::exists(status) && !fs::is_regular_file(status)))
        return false;
    // Beside the file it replaces, so that the replacement is a rename within one folder of one volume.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const fs::path name = unguessableName(folder, ".veltrimConvert-", ".tmp");
    if (name.empty() || !newFile_.create(name))
        return false;
    noteRunFile(RunFile::NewOutput, name, newFile_.file());
    // Before the first byte: the document is never more open to others than the file it replaces.
    return newFile_.file().takeAccessOf(target_) && writer_.openDuplicateOf(newFile_.file());
}

NativeFile Output::takeWriter() {
    return std::move(writer_);
}

fs::path Output::namedNewFile() const {
    return way_ == Way::Replaced && newFile_.hasName() ? newFile_.name() : fs::path();
}

Output::End Output::finish() {
    if (way_ != Way::Replaced)
        return End::Ok;
    // Written through before it replaces the old file: a power cut leaves the one or the other whole.
    if (!newFile_.file().flushToDisk() || !newFile_.publish())
        return End::Failed;
    switch (replaceNativeFile(newFile_.name(), target_)) {
    case ReplaceStatus::Ok:
        newFile_.release();
        forgetRunFile(RunFile::NewOutput);
        return End::Ok;
    case ReplaceStatus::Refused:
        return End::Failed;
    case ReplaceStatus::TargetLost:
        leftAside_ = newFile_.name();
        newFile_.release();
        forgetRunFile(RunFile::NewOutput);
        return End::LeftAside;
    }
    return End::Failed;
}
