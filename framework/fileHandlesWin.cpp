// Open file handles' identities and deletion marks; see fileHandles.h.
#include "fileHandles.h"

namespace {
// The newer disposition and its flags, which this build's Windows headers leave out.
constexpr FILE_INFO_BY_HANDLE_CLASS kFileDispositionInfoEx = FILE_INFO_BY_HANDLE_CLASS(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;
} // namespace

bool fileIdentityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information))
        return false;
    identity.volume = information.dwVolumeSerialNumber;
    // The 64-bit index joins the two 32-bit halves, high half above: high 1 and low 2 give
    // 0x100000002.
    identity.index = (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

bool sameFile(HANDLE a, HANDLE b) {
    FileIdentity first;
    FileIdentity second;
    // A file index is unique only within its volume, so both the volume serial and the index must
    // match; if either lookup fails, the result is false.
    return fileIdentityOf(a, first) && fileIdentityOf(b, second) && first.volume == second.volume &&
           first.index == second.index;
}

bool setDeletionMark(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    // FALSE takes back an earlier mark on this handle instead of setting one.
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

bool markForDeletion(HANDLE file) {
    // All three flags go in one call; if the system rejects it, the plain mark is tried, which a
    // read-only file still refuses.
    DWORD flags = kDispositionDelete | kDispositionPosixSemantics | kDispositionIgnoreReadOnly;
    return SetFileInformationByHandle(file, kFileDispositionInfoEx, &flags, sizeof flags) != FALSE ||
           setDeletionMark(file, true);
}
