// The temporary folder's clean-up; see temporaryFolderCleanUp.h.
//
// What Wine 8 shows of a symbolic link to a file: a plain file (0x20) in the listing and on its handle, even opened
// with FILE_FLAG_OPEN_REPARSE_POINT; the listing's file id for the entry is its target's, and so is the handle's file
// index, so the id does not tell the link either. Deleting through that handle deletes the target. Only the handle's
// final path tells it: Wine gives the target's. A hard link's final path is its own name; only its link count tells
// it. The file id tells a name that leads by now to another file than the one the listing named.
#include "temporaryFolderCleanUp.h"

#include "conversionTempFiles.h"
#include "fileHandles.h"
#include "finalPaths.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {
namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLinkOrFolder = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
// One read of the listing; a name takes at most 510 bytes, so every read holds at least one entry.
constexpr size_t kListingBytes = size_t(64) << 10;
constexpr size_t kEntryHeaderBytes = offsetof(FILE_ID_BOTH_DIR_INFO, FileName);

// By its name, a plain folder: Wine shows a link to a folder as a reparse point there only.
bool isPlainFolderNamed(const fs::path& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kLinkOrFolder) == FILE_ATTRIBUTE_DIRECTORY;
}

// The files of conversions' names among the entries of one read of the listing; false when an entry would reach
// past the bytes read.
bool readListing(const unsigned char* bytes, size_t size, std::vector<ListedFile>& files) {
    size_t at = 0;
    for (;;) {
        if (at > size || size - at < kEntryHeaderBytes)
            return false;
        FILE_ID_BOTH_DIR_INFO entry{};
        std::memcpy(&entry, bytes + at, kEntryHeaderBytes);
        if (entry.FileNameLength > size - at - kEntryHeaderBytes)
            return false;
        std::wstring name(entry.FileNameLength / sizeof(wchar_t), L'\0');
        std::memcpy(&name[0], bytes + at + kEntryHeaderBytes, name.size() * sizeof(wchar_t));
        if ((entry.FileAttributes & kLinkOrFolder) == 0 && isConversionTempFileName(name))
            files.push_back(ListedFile{name, uint64_t(entry.FileId.QuadPart)});
        if (entry.NextEntryOffset == 0)
            return true;
        at += entry.NextEntryOffset;
    }
}

} // namespace

bool holdTemporaryFolder(const fs::path& folder, ScopedHandle& held) {
    held.close();
    if (!isPlainFolderNamed(folder))
        return false;
    // FILE_FLAG_OPEN_REPARSE_POINT: a link is opened as itself. Listing is data access, so the deletion this handle
    // does not share binds: nobody deletes or renames the folder while it is held.
    ScopedHandle handle(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    // Its name is judged again once it is held, so that a link put in its place before the opening shows.
    if (!handle.isValid() || !GetFileInformationByHandle(handle.get(), &information) ||
        (information.dwFileAttributes & kLinkOrFolder) != FILE_ATTRIBUTE_DIRECTORY || !isPlainFolderNamed(folder))
        return false;
    held = std::move(handle);
    return true;
}

bool listConversionFiles(HANDLE folder, std::vector<ListedFile>& files) {
    files.clear();
    std::vector<LONGLONG> buffer(kListingBytes / sizeof(LONGLONG)); // aligned as the entries' fields need
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder, request, buffer.data(), DWORD(kListingBytes)))
            return GetLastError() == ERROR_NO_MORE_FILES;
        request = FileIdBothDirectoryInfo;
        if (!readListing(reinterpret_cast<const unsigned char*>(buffer.data()), kListingBytes, files))
            return false;
    }
}

bool deleteListedFile(HANDLE folder, const fs::path& folderPath, const ListedFile& file) {
    const ScopedHandle opened(CreateFileW((folderPath / file.name).c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION own{};
    FileIdentity identity;
    FileIdentity held;
    if (!opened.isValid() || !GetFileInformationByHandle(opened.get(), &own) ||
        !fileIdentityOf(opened.get(), identity) || !fileIdentityOf(folder, held))
        return false;
    const bool listedOne = identity.volume == held.volume && identity.index == file.fileId;
    const bool plainAndAlone = (own.dwFileAttributes & kLinkOrFolder) == 0 && own.nNumberOfLinks == 1;
    return plainAndAlone && listedOne && finalPathMatchIn(opened.get(), folder, file.name) == FinalPathMatch::Direct &&
           markForDeletion(opened.get());
}

void emptyTemporaryFolder(const fs::path& folder) {
    ScopedHandle held;
    std::vector<ListedFile> files;
    // The whole listing first: no deletion changes what it shows.
    if (!holdTemporaryFolder(folder, held) || !listConversionFiles(held.get(), files))
        return;
    for (const ListedFile& file : files)
        (void)deleteListedFile(held.get(), folder, file);
}
