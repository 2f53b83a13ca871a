// The Raw Mode conversion's clean-up of its temporary folder: the files earlier conversions left there (the names of
// conversionTempFiles.h) are deleted, and nothing else. The folder is held open while it is listed and emptied, and
// nothing in a folder below it is touched. Each file is judged on the handle it is deleted through: a plain file (no
// folder, no reparse point) with one name only, the very file the listing named under that name, standing in the
// held folder under that name exactly (finalPaths.h). Windows only.
#pragma once

#include "scopedWin.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A file of a conversion's name as the held folder's listing gave it.
struct ListedFile {
    std::wstring name;
    uint64_t fileId = 0; // its file id on the folder's volume, as the listing gave it
};

// Holds `folder` open for listing, so that it cannot be deleted or renamed away meanwhile; false, nothing held, when
// it is no plain folder (a link of any kind, a junction, a file) or cannot be opened so.
bool holdTemporaryFolder(const std::filesystem::path& folder, ScopedHandle& held);

// The entries of the folder held as `folder` that bear the name of a conversion's file and are no folders, with the
// file ids the listing gave them; false when the listing failed.
bool listConversionFiles(HANDLE folder, std::vector<ListedFile>& files);

// Deletes `file` from the folder held as `folder` (opened by `folderPath`) when the name still leads to the very file
// the listing named, a plain file with no other name that stands in the held folder under that name; false, and
// nothing deleted, otherwise or when the deletion failed.
bool deleteListedFile(HANDLE folder, const std::filesystem::path& folderPath, const ListedFile& file);

// Deletes the files earlier conversions left in `folder` as above. A folder that cannot be held or listed is left as
// it is; a file that cannot be deleted is skipped.
void emptyTemporaryFolder(const std::filesystem::path& folder);
