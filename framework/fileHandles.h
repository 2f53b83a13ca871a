// What the product does with open file handles in more than one place: telling whether two handles hold one file
// (whatever names they were opened by), and deleting a file through the handle it was judged by. Windows only; the
// callers judge the file first (finalPaths.h), this only acts.
#pragma once

#include <windows.h>

#include <cstdint>

// The volume serial number and file index of an open file: the same file, whatever name it was opened by.
struct FileIdentity {
    DWORD volume = 0;
    uint64_t index = 0;
};
// False when the system gives no identity for the handle.
bool fileIdentityOf(HANDLE file, FileIdentity& identity);
// Both handles hold the one file; false when either identity cannot be had.
bool sameFile(HANDLE a, HANDLE b);

// Marks the file for deletion when its last handle closes (deleted true), or takes the mark back; the handle needs
// DELETE access. A read-only file refuses the mark.
bool setDeletionMark(HANDLE file, bool deleted);
// Marks the file for deletion, read-only or not, where the system can: the newer disposition (Windows 10 1809 on,
// NTFS) deletes a read-only file without clearing the attribute (which a hard link shares with the file's other
// names) and takes the name at once; older systems, other file systems and Wine 8 know only setDeletionMark's.
bool markForDeletion(HANDLE file);
