// The native build's file calls: POSIX file descriptors (Linux: O_TMPFILE, and links made through /proc/self/fd).
#include "platform/fileIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
constexpr size_t kMaxChunk = size_t(1) << 30; // keep single calls well inside ssize_t on every platform
constexpr int kMaxLinksFollowed = 40;         // as the kernel's own limit on a path's links
constexpr mode_t kPrivate = 0600;             // a new file's mode until it is given the one it is to have

// The name leads, without a link at its end, to the plain file open as `fd`: the same device and inode.
bool namesOpenFile(const std::filesystem::path& path, int fd) {
    struct stat byName {};
    struct stat byHandle {};
    return ::lstat(path.c_str(), &byName) == 0 && ::fstat(fd, &byHandle) == 0 && S_ISREG(byName.st_mode) &&
           byName.st_dev == byHandle.st_dev && byName.st_ino == byHandle.st_ino;
}

int openOrInvalid(const char* path, int flags, mode_t mode = 0) {
    int fd = -1;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The path by which the system reaches the file open as `fd` itself, even one without a name.
std::string procPathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}
} // namespace

bool NativeFile::openForReading(const std::filesystem::path& path, FileReading use) {
    close();
    // unlink() never follows a link, so deleting by name is safe here; a link is refused anyway, as on Windows.
    const int noLink = use == FileReading::ReadThenDelete ? O_NOFOLLOW : 0;
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; reads wait as usual once it is cleared.
    const int fd = openOrInvalid(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noLink);
    if (fd < 0)
        return false;
    handle_ = fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        close();
    return isOpen();
}

bool NativeFile::createForWriting(const std::filesystem::path& path, FileCreation how) {
    close();
    // O_EXCL with O_CREAT also refuses a link at the name, even one that leads nowhere.
    const int creation = how == FileCreation::NewOnly ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
    const mode_t mode = how == FileCreation::NewOnly ? kPrivate : 0644;
    const int fd = openOrInvalid(path.c_str(), O_WRONLY | O_CLOEXEC | creation, mode);
    handle_ = fd < 0 ? kInvalid : fd;
    return isOpen();
}

bool NativeFile::openDeviceForWriting(const std::filesystem::path& path) {
    close();
    struct stat byName {};
    if (::stat(path.c_str(), &byName) != 0 || S_ISREG(byName.st_mode) || S_ISDIR(byName.st_mode))
        return false;
    // Neither created nor emptied: a pipe or a device is written as it is. Opening a FIFO waits for its reader, as a
    // shell's redirection does.
    const int fd = openOrInvalid(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    handle_ = fd;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode))
        close(); // another program put a plain file there in between: not to be written as it is
    return isOpen();
}

bool NativeFile::openStandardOutput() {
    close();
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    handle_ = fd < 0 ? kInvalid : fd;
    return isOpen();
}

bool NativeFile::openDuplicateOf(const NativeFile& other) {
    close();
    const int fd = other.isOpen() ? ::fcntl(int(other.handle_), F_DUPFD_CLOEXEC, 0) : -1;
    handle_ = fd < 0 ? kInvalid : fd;
    return isOpen();
}

bool NativeFile::isPlainFile() const {
    struct stat info {};
    return isOpen() && ::fstat(int(handle_), &info) == 0 && S_ISREG(info.st_mode);
}

int64_t NativeFile::size() const {
    struct stat info {};
    if (!isOpen() || ::fstat(int(handle_), &info) != 0)
        return -1;
    return int64_t(info.st_size);
}

bool NativeFile::readExactly(void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    while (count > 0 && isOpen()) {
        ssize_t got = ::read(int(handle_), out, count < kMaxChunk ? count : kMaxChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        count -= size_t(got);
    }
    return count == 0;
}

bool NativeFile::writeAll(const void* buffer, size_t count) {
    auto* in = static_cast<const char*>(buffer);
    while (count > 0 && isOpen()) {
        ssize_t put = ::write(int(handle_), in, count < kMaxChunk ? count : kMaxChunk);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        in += put;
        count -= size_t(put);
    }
    return count == 0;
}

bool NativeFile::flushToDisk() {
    return isOpen() && ::fsync(int(handle_)) == 0;
}

bool NativeFile::takeAccessOf(const std::filesystem::path& model) {
    if (!isOpen())
        return false;
    const int fd = int(handle_);
    struct stat existing {};
    if (::stat(model.c_str(), &existing) != 0) {
        // Nothing there: what a plain new file gets. The umask can only be read by setting it; it is set back at
        // once, before the caller starts any thread that creates files.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd, 0666 & ~mask) == 0;
    }
    // The owner and group before the permission bits, which a change of owner may clear. A user who may not give
    // the owner may still give a group of their own.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), existing.st_gid);
    // The set-user-ID and set-group-ID bits were earned by the old program text, not the new bytes; the sticky bit
    // means nothing on a plain file.
    return ::fchmod(fd, existing.st_mode & 0777) == 0;
}

bool NativeFile::linkAs(const std::filesystem::path& name) const {
    // Through /proc the link is made to the very file open here, whatever its name has come to lead to meanwhile.
    return isPlainFile() &&
           ::linkat(AT_FDCWD, procPathOf(int(handle_)).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool NativeFile::close() {
    if (!isOpen())
        return true;
    int rc = ::close(int(handle_));
    handle_ = kInvalid;
    return rc == 0;
}

bool NativeFile::deleteAndClose(const std::filesystem::path& openedAs) {
    const bool deleted = isOpen() && namesOpenFile(openedAs, int(handle_)) && ::unlink(openedAs.c_str()) == 0;
    close();
    return deleted;
}

bool NewFile::create(const std::filesystem::path& name) {
    remove();
    const std::filesystem::path folder = name.has_parent_path() ? name.parent_path() : std::filesystem::path(".");
    // The unnamed file gets its name through /proc, without which it could never have one.
    const int unnamed = ::access("/proc/self/fd", X_OK) == 0
                            ? openOrInvalid(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivate)
                            : -1;
    if (unnamed >= 0)
        file_.handle_ = unnamed;
    else if (!file_.createForWriting(name, FileCreation::NewOnly))
        return false;
    name_ = name;
    named_ = unnamed < 0;
    return true;
}

bool NewFile::publish() {
    if (!file_.isOpen())
        return false;
    if (!named_)
        named_ = file_.linkAs(name_);
    return named_ && file_.close();
}

void NewFile::remove() {
    // An unnamed file goes with its descriptor; a named one only while its name still leads to it.
    if (named_ && file_.isOpen())
        (void)file_.deleteAndClose(name_);
    else if (named_)
        (void)deleteNativeFile(name_);
    release();
}

std::filesystem::path finalNameOf(const std::filesystem::path& path) {
    std::filesystem::path name = path;
    for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
        struct stat byName {};
        if (::lstat(name.c_str(), &byName) != 0 || !S_ISLNK(byName.st_mode))
            return name;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(name, error);
        if (error)
            return {};
        // A relative link leads on from its own folder.
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
    return {};
}

bool deleteNativeFile(const std::filesystem::path& path) {
    struct stat byName {};
    return ::lstat(path.c_str(), &byName) == 0 && S_ISREG(byName.st_mode) && ::unlink(path.c_str()) == 0;
}

ReplaceStatus replaceNativeFile(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    // A file that could not be written in place is not replaced either: rename needs only the folder's permission.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0) {
        // Nothing to replace: the name is taken only while it is free (where the file system can say so).
        if (::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return ReplaceStatus::Ok;
        if (errno != EINVAL && errno != ENOSYS)
            return ReplaceStatus::Refused;
    } else if (::access(target.c_str(), W_OK) != 0) {
        return ReplaceStatus::Refused;
    }
    return std::rename(replacement.c_str(), target.c_str()) == 0 ? ReplaceStatus::Ok : ReplaceStatus::Refused;
}

bool fillWithSystemRandom(void* bytes, size_t count) {
    auto* out = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t got = ::getrandom(out, count, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        count -= size_t(got);
    }
    return true;
}
