// The Windows build's file calls: kernel file handles through the wide-character API.
//
// A file to be deleted is opened with DELETE access and FILE_FLAG_OPEN_REPARSE_POINT, judged on that handle (no
// reparse point, no folder, and its final path its folder's followed by its name) and deleted through the same
// handle, so that no other file can take its name in between. The final path is what catches a link under Wine,
// which follows a link to a file even with FILE_FLAG_OPEN_REPARSE_POINT and shows it as a plain file.
#include "platform/fileIo.h"

#include "fileHandles.h"
#include "finalPaths.h"
#include "scopedWin.h"

#include <windows.h>

#include <bcrypt.h>

namespace {
constexpr DWORD kMaxChunk = DWORD(1) << 30;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replaced file's attributes give its replacement: not read-only (such a file is not replaced), not what the
// file system itself decides (compression, sparseness, reparse points).
constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE asHandle(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

intptr_t asValue(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? intptr_t(-1) : reinterpret_cast<intptr_t>(handle);
}

// The open object is a plain file: no reparse point (opened as itself it holds no document), no folder.
bool isPlainFileHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// The open object is a plain file that `path` names directly.
bool isPlainFileNamed(HANDLE file, const std::filesystem::path& path) {
    return isPlainFileHandle(file) && finalPathMatch(file, path.wstring()) == FinalPathMatch::Direct;
}

bool duplicated(HANDLE source, intptr_t& handle) {
    HANDLE copy = nullptr;
    const bool ok = source != nullptr && source != INVALID_HANDLE_VALUE &&
                    DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS) != FALSE;
    handle = ok ? asValue(copy) : intptr_t(-1);
    return ok;
}

// A final path as programs usually spell it ("\\?\C:\x" as "C:\x", "\\?\UNC\server\x" as "\\server\x"), which
// every call takes; one too long for that keeps its prefix.
std::wstring withoutLongPathPrefix(const std::wstring& path) {
    const std::wstring prefix = L"\\\\?\\";
    const std::wstring unc = prefix + L"UNC\\";
    if (path.size() >= MAX_PATH)
        return path;
    if (path.compare(0, unc.size(), unc) == 0)
        return L"\\\\" + path.substr(unc.size());
    if (path.compare(0, prefix.size(), prefix) == 0)
        return path.substr(prefix.size());
    return path;
}

// Wine's ReplaceFileW moves the old file away and deletes it before the new one takes its name, keeping none of its
// attributes: not the one step that the real one is.
bool runsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
} // namespace

bool NativeFile::openForReading(const std::filesystem::path& path, FileReading use) {
    close();
    if (use == FileReading::Keep) {
        handle_ = asValue(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        return isOpen();
    }
    constexpr DWORD kFlags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN;
    ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_READ | DELETE, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr));
    // A file that may not be deleted (another program holds it without sharing its deletion) is still read; only
    // deleteAndClose will fail.
    const DWORD error = GetLastError();
    if (!file.isValid() && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION))
        file =
            ScopedHandle(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr));
    // A file reached through a link (as Wine opens one) is not the file that was named. A final path that cannot be
    // had does not keep the file from being read; deleteAndClose then refuses.
    if (!file.isValid() || !isPlainFileHandle(file.get()) ||
        finalPathMatch(file.get(), path.wstring()) == FinalPathMatch::Elsewhere)
        return false;
    handle_ = asValue(file.release());
    return true;
}

bool NativeFile::createForWriting(const std::filesystem::path& path, FileCreation how) {
    close();
    // CREATE_NEW refuses any name that is taken, a link's included.
    const DWORD disposition = how == FileCreation::NewOnly ? CREATE_NEW : CREATE_ALWAYS;
    handle_ = asValue(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return isOpen();
}

bool NativeFile::openDeviceForWriting(const std::filesystem::path& path) {
    close();
    // Neither created nor emptied. A plain file opens too (a folder does not), but is not written as it is.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isValid() || GetFileType(file.get()) == FILE_TYPE_DISK)
        return false;
    handle_ = asValue(file.release());
    return true;
}

bool NativeFile::openStandardOutput() {
    close();
    return duplicated(GetStdHandle(STD_OUTPUT_HANDLE), handle_);
}

bool NativeFile::openDuplicateOf(const NativeFile& other) {
    close();
    return other.isOpen() && duplicated(asHandle(other.handle_), handle_);
}

bool NativeFile::isPlainFile() const {
    return isOpen() && GetFileType(asHandle(handle_)) == FILE_TYPE_DISK && isPlainFileHandle(asHandle(handle_));
}

int64_t NativeFile::size() const {
    LARGE_INTEGER size{};
    if (!isOpen() || !GetFileSizeEx(asHandle(handle_), &size))
        return -1;
    return int64_t(size.QuadPart);
}

bool NativeFile::readExactly(void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    while (count > 0 && isOpen()) {
        DWORD want = count < kMaxChunk ? DWORD(count) : kMaxChunk;
        DWORD got = 0;
        if (!ReadFile(asHandle(handle_), out, want, &got, nullptr) || got == 0)
            return false;
        out += got;
        count -= got;
    }
    return count == 0;
}

bool NativeFile::writeAll(const void* buffer, size_t count) {
    auto* in = static_cast<const char*>(buffer);
    while (count > 0 && isOpen()) {
        DWORD want = count < kMaxChunk ? DWORD(count) : kMaxChunk;
        DWORD put = 0;
        if (!WriteFile(asHandle(handle_), in, want, &put, nullptr) || put == 0)
            return false;
        in += put;
        count -= put;
    }
    return count == 0;
}

bool NativeFile::flushToDisk() {
    return isOpen() && FlushFileBuffers(asHandle(handle_)) != FALSE;
}

bool NativeFile::takeAccessOf(const std::filesystem::path& model) {
    WIN32_FILE_ATTRIBUTE_DATA existing{};
    if (!isOpen())
        return false;
    if (!GetFileAttributesExW(model.c_str(), GetFileExInfoStandard, &existing))
        return true;         // nothing there: a new file's own attributes
    FILE_BASIC_INFO basic{}; // times left at zero stay as they are
    basic.CreationTime.LowPart = existing.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = LONG(existing.ftCreationTime.dwHighDateTime);
    const DWORD carried = existing.dwFileAttributes & kCarriedAttributes;
    basic.FileAttributes = carried != 0 ? carried : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(asHandle(handle_), FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool NativeFile::linkAs(const std::filesystem::path& name) const {
    BY_HANDLE_FILE_INFORMATION own{};
    // A read-only file's second name could not be deleted without clearing the attribute, which is the user's.
    if (!isPlainFile() || !GetFileInformationByHandle(asHandle(handle_), &own) ||
        (own.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
    const std::wstring path = finalPathOf(asHandle(handle_));
    if (path.empty())
        return false;
    // Held with delete access while the link is made: a program holding the file without sharing its deletion keeps
    // this from opening, and none can begin to until it is closed.
    const ScopedHandle deletable(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!deletable.isValid() || !sameFile(deletable.get(), asHandle(handle_)))
        return false;
    return CreateHardLinkW(name.c_str(), path.c_str(), nullptr) != FALSE;
}

bool NativeFile::close() {
    if (!isOpen())
        return true;
    ScopedHandle owned(asHandle(handle_));
    handle_ = kInvalid;
    return owned.close();
}

bool NativeFile::deleteAndClose(const std::filesystem::path& openedAs) {
    const bool deleted =
        isOpen() && isPlainFileNamed(asHandle(handle_), openedAs) && markForDeletion(asHandle(handle_));
    // The deletion takes effect as the handle closes.
    return close() && deleted;
}

bool NewFile::create(const std::filesystem::path& name) {
    remove();
    ScopedHandle file(CreateFileW(name.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.isValid())
        return false;
    // Marked for deletion until it is whole: the end of the process, however it comes, closes the handle and so
    // takes the file along.
    (void)setDeletionMark(file.get(), true);
    file_.handle_ = asValue(file.release());
    name_ = name;
    named_ = true;
    return true;
}

bool NewFile::publish() {
    // Closed as well: a file open without sharing its deletion is renamed by no one.
    return file_.isOpen() && setDeletionMark(asHandle(file_.handle_), false) && file_.close();
}

void NewFile::remove() {
    // Still marked for deletion, an open file goes as it closes; one closed since is deleted by its name.
    if (file_.isOpen())
        (void)file_.close();
    else if (named_)
        (void)deleteNativeFile(name_);
    release();
}

std::filesystem::path finalNameOf(const std::filesystem::path& path) {
    const ScopedHandle existing(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (existing.isValid()) {
        const std::wstring final = finalPathOf(existing.get());
        return final.empty() ? path : std::filesystem::path(withoutLongPathPrefix(final));
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
        return path; // the write will say what is wrong
    // Nothing shows at the name, yet a link that leads nowhere may hold it (Wine shows none at all): only creating a
    // file there tells. The probe is this process's own new file and goes as it closes.
    const ScopedHandle probe(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                                         FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return probe.isValid() || GetLastError() != ERROR_FILE_EXISTS ? path : std::filesystem::path();
}

bool deleteNativeFile(const std::filesystem::path& path) {
    const ScopedHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.isValid() && isPlainFileNamed(file.get(), path) && markForDeletion(file.get());
}

ReplaceStatus replaceNativeFile(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Nothing to replace: the name is taken only while it is free.
        return MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? ReplaceStatus::Ok
                                                                                        : ReplaceStatus::Refused;
    }
    // A file that may not be written is not replaced either, as a write to it would be refused.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return ReplaceStatus::Refused;
    if (runsUnderWine()) {
        return MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? ReplaceStatus::Ok
                   : ReplaceStatus::Refused;
    }
    if (ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return ReplaceStatus::Ok;
    // Without a backup name, this one failure means that the target is gone and the replacement kept its own name.
    if (GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return ReplaceStatus::Refused;
    return MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? ReplaceStatus::Ok
                                                                                    : ReplaceStatus::TargetLost;
}

bool fillWithSystemRandom(void* bytes, size_t count) {
    auto* out = static_cast<UCHAR*>(bytes);
    while (count > 0) {
        const ULONG chunk = count < kMaxChunk ? ULONG(count) : ULONG(kMaxChunk);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        out += chunk;
        count -= chunk;
    }
    return true;
}
