// Thin seam over the operating system's file calls, so that the engine never includes <windows.h>.
// fileIoPosix.cpp serves the native build, fileIoWin.cpp the Windows build; both behave alike.
// It does not buffer: callers that write many small pieces go through rtfOutput.
// Deleting never goes through a link: a file is deleted only when the name leads to it directly, checked on the open
// handle (Wine shows a link to a file as a plain file, and deleting that by name deletes its target).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// What creating a file for writing does when the name is taken.
enum class FileCreation {
    EmptyExisting, // an existing file is emptied and written
    NewOnly,       // fails when anything has the name already (a file, a folder, a link); natively the new file is
                   // readable and writable by its owner alone (0600) until it is given more (takeAccessOf)
};

// What the opener of a file for reading means to do with it afterwards.
enum class FileReading {
    Keep,           // only read it
    ReadThenDelete, // read it and then delete it (deleteAndClose): a link at the path's end is refused at the open
};

// An open file, closed when the record goes out of scope. Not copyable; moving hands the open file on.
class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile() { close(); }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    NativeFile(NativeFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }
    NativeFile& operator=(NativeFile&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = kInvalid;
        }
        return *this;
    }

    // Opens an existing file for binary reading without denying other readers, writers or deletion. Natively a pipe
    // is opened without waiting for a writer.
    bool openForReading(const std::filesystem::path& path, FileReading use = FileReading::Keep);
    // Creates the file for sequential binary writing, as `how` says.
    bool createForWriting(const std::filesystem::path& path, FileCreation how = FileCreation::EmptyExisting);
    // Opens what `path` leads to (links followed) for writing as it is, when that is neither a plain file nor a
    // folder: a pipe, a terminal, a device. False, and nothing opened, for a plain file, a folder or nothing.
    bool openDeviceForWriting(const std::filesystem::path& path);
    // A handle of its own on the process's standard output; false when the process has none.
    bool openStandardOutput();
    // A second handle on the file open in `other`, which stays open: writes through either go to the one file.
    bool openDuplicateOf(const NativeFile& other);
    bool isOpen() const { return handle_ != kInvalid; }
    // The open object is a plain file (no pipe, device or folder; on Windows no reparse point).
    bool isPlainFile() const;
    // Size in bytes of the open file; -1 when it cannot be taken.
    int64_t size() const;
    // Reads exactly `count` bytes; false on an error or when the file is shorter.
    bool readExactly(void* buffer, size_t count);
    // Writes all `count` bytes; false when the system wrote fewer.
    bool writeAll(const void* buffer, size_t count);
    // Has the system write everything it holds of the file through to the disk (fsync, FlushFileBuffers); false
    // when it could not, which is a failed write.
    bool flushToDisk();
    // Gives the open file, new and still empty, the access of what `model` leads to, before anything is written into
    // it. Natively its permission bits without the set-user-ID, set-group-ID and sticky bits, and its owner and group
    // where the system lets this process give them (root may; a user may give a group of their own); where nothing
    // is at `model`, what a plain new file would get under the process's umask. On Windows its attributes (hidden,
    // system, archive, not indexed) and creation time. False when the permission bits or attributes could not be set.
    bool takeAccessOf(const std::filesystem::path& model);
    // Gives the open plain file the further name `name` (a hard link, never over anything that has the name). False
    // where the system makes none there (another volume, no hard links), and on Windows also where that name could
    // not be deleted again: the file is read-only (a link shares the attribute) or another program holds it without
    // sharing its deletion.
    bool linkAs(const std::filesystem::path& name) const;
    // Closes the file; false when the system reported an error (for example a delayed write failure).
    bool close();
    // For a file opened with FileReading::ReadThenDelete by `openedAs`: deletes it, when that name still leads
    // directly to this very file, and closes it. False (the file closed, nothing deleted) otherwise.
    bool deleteAndClose(const std::filesystem::path& openedAs);
    // The file descriptor (natively) or HANDLE value (on Windows), for the platform's own halves of other seams.
    intptr_t handle() const { return handle_; }

private:
    friend class NewFile; // which opens its files in ways of its own
    static constexpr intptr_t kInvalid = -1;
    intptr_t handle_ = kInvalid; // a file descriptor natively, a HANDLE value on Windows
};

// A new file of the caller's that nobody finds under its name before it is whole. Natively an unnamed file in the
// name's folder (O_TMPFILE) where the file system makes one, which gets its name only from publish, so that even a
// killed process leaves nothing; elsewhere a file created under its name at once (FileCreation::NewOnly), on Windows
// marked for deletion until publish, so that the end of the process, however it comes, takes it along. Until it is
// released it is removed with the record.
class NewFile {
public:
    NewFile() = default;
    ~NewFile() { remove(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the file that is to be `name`, readable and writable by its owner alone; false when it cannot be.
    bool create(const std::filesystem::path& name);
    // The open file, for writing (and for takeAccessOf, flushToDisk, openDuplicateOf).
    NativeFile& file() { return file_; }
    const std::filesystem::path& name() const { return name_; }
    // Whether the file can be found under its name yet.
    bool hasName() const { return named_; }
    // Gives the whole file its name and closes it; false, and the file left to the record, when the system refuses.
    bool publish();
    // From now on the file is not this record's to remove (it was put where it belongs).
    void release() {
        (void)file_.close();
        name_.clear();
        named_ = false;
    }
    // Removes the file now, unless it was released.
    void remove();

private:
    NativeFile file_;
    std::filesystem::path name_; // empty while there is no file
    bool named_ = false;         // the file can be found under `name_`
};

// What `path` names once every symbolic link at its end is followed: the file a write through it would reach, or
// the name it would create (a link that leads nowhere names the file it leads to). Empty when there is none: a loop
// of links, or on Windows a link that leads nowhere, whose end Wine does not show.
std::filesystem::path finalNameOf(const std::filesystem::path& path);

// Deletes the plain file that `path` names directly; false, and nothing deleted, when it could not be deleted or the
// name is a folder or a link, or leads to its file through a link at its end.
bool deleteNativeFile(const std::filesystem::path& path);

// Copies `source`, open at its start, whole into `target`, 1 MiB at a time; false when any step failed.
bool copyOpenFile(NativeFile& source, NativeFile& target);
// Copies `source` whole into `target`, created as `how` says; false when any step failed. A target that was created
// but not filled whole is deleted again; one that could not be created is left alone.
bool copyNativeFile(const std::filesystem::path& source, const std::filesystem::path& target, FileCreation how);

enum class [[nodiscard]] ReplaceStatus{
    Ok = 0,     // the replacement has the target's name
    Refused,    // both are as they were: the system refused, or the target may not be written
    TargetLost, // Windows only: the system removed the target but could not give the replacement its name, which
                // keeps its own: it holds the only copy of the document now and must be kept
};

// Puts `replacement` in the place of `target` in one step (a file there is replaced, never emptied first, and one that
// may not be written is not replaced: natively one the process may not write, on Windows a read-only one). Both must
// lie on one volume. Where nothing has the target's name, it is taken only while it is still free. On Windows an
// existing target's attributes, security and streams stay with the name (ReplaceFileW); under Wine, whose ReplaceFileW
// removes the old file before the new one takes its name and keeps none of that, a rename does it (the replacement
// carries the attributes already, from takeAccessOf).
ReplaceStatus replaceNativeFile(const std::filesystem::path& replacement, const std::filesystem::path& target);

// Fills `bytes` from the system's cryptographic random source (for names nobody can guess); false when it gives none.
bool fillWithSystemRandom(void* bytes, size_t count);
