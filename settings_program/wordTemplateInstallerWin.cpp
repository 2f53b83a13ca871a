// Installing and removing the Word start-up template; see wordTemplateInstaller.h.
//
// One run: read the suite's main folder; when installing, find the targets (startupTargets.h); under the shared
// list's lock read the list; take the template out of every recorded folder that is no longer a target; write the
// ten per-user values; copy the template into the targets; and only then, with the record safely written, rewrite
// the shared list. A folder whose template could not be deleted stays recorded and listed but receives no copy. The
// shared list's folder and file are held from the read to the rewrite; a list that is a link, or whose rewrite
// would damage it, is left as it is.
#include "wordTemplateInstaller.h"

#include "registryValues.h"
#include "sharedStartupList.h"
#include "startupTargets.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>

static_assert(kRecordFolderUnits == kRegStringWriteUnits, "a record value holds what writeRegString writes whole");

namespace {
constexpr wchar_t kSuiteMainKeyPath[] = L"SOFTWARE\\Veltrim\\main";
constexpr wchar_t kTemplateName[] = L"\\Veltrim.dotm";
constexpr wchar_t kOldTemplateName[] = L"\\Veltrim.dot";

std::wstring recordValueName(size_t slot) {
    wchar_t name[32];
    swprintf(name, 32, L"wordStartup%d", int(slot));
    return name;
}

ScopedRegKey openKey(HKEY root, const wchar_t* path, REGSAM access) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, path, 0, access, &opened) != ERROR_SUCCESS)
        return ScopedRegKey();
    return ScopedRegKey(opened);
}

// The suite's main folder: HKLM main "path" + "\main"; false when the key or a non-empty "path" is missing.
bool readMainFolder(std::wstring& mainFolder) {
    ScopedRegKey key = openKey(HKEY_LOCAL_MACHINE, kSuiteMainKeyPath, KEY_READ | KEY_WOW64_32KEY);
    std::wstring path;
    if (!key.isOpen() || !readRegString(path, key, L"path", KeyClosePolicy::CloseOnSuccess) || path.empty())
        return false;
    mainFolder = path + L"\\main";
    return true;
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The shared list's path: the common application-data folder (else the main folder) + "Veltrim\wordstartup"; the
// "Veltrim" folder is created when missing.
std::wstring sharedListPath(const WordTemplateEnvironment& environment, const std::wstring& mainFolder) {
    std::wstring folder;
    if (environment.commonAppDataFolder) {
        folder = *environment.commonAppDataFolder;
    } else {
        wchar_t buffer[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
            folder = buffer;
    }
    if (folder.empty())
        folder = mainFolder;
    if (folder.back() != L'\\')
        folder += L'\\';
    folder += L"Veltrim";
    CreateDirectoryW(folder.c_str(), nullptr); // already there, or the list's own opening reports the trouble
    return folder + L"\\wordstartup";
}

// What became of a recorded folder's templates.
enum class TemplateRemoval {
    Removed,     // neither template is there: deleted now, never there, or the folder is gone from a volume that is
    Held,        // a template could not be deleted (Word holds it, or no access)
    Unreachable, // the folder's drive or share is not there now: nothing can be said, nothing was deleted
};

// One template file: gone when it was deleted or is not there. "Not found" is trusted only once the folder is known
// to be there, or known to be gone from a volume that is there: a drive that is away answers "path not found" too,
// and a share that is away answers with network errors.
TemplateRemoval deleteTemplateFile(const std::wstring& folder, const wchar_t* name) {
    if (DeleteFileW((folder + name).c_str()))
        return TemplateRemoval::Removed;
    const DWORD error = GetLastError();
    if (probeFolder(folder) == FolderState::Unreachable)
        return TemplateRemoval::Unreachable;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TemplateRemoval::Removed
                                                                          : TemplateRemoval::Held;
}

TemplateRemoval removeTemplateFiles(const std::wstring& folder) {
    const TemplateRemoval old = deleteTemplateFile(folder, kOldTemplateName);
    const TemplateRemoval current = deleteTemplateFile(folder, kTemplateName);
    if (old == TemplateRemoval::Unreachable || current == TemplateRemoval::Unreachable)
        return TemplateRemoval::Unreachable;
    return old == TemplateRemoval::Removed && current == TemplateRemoval::Removed ? TemplateRemoval::Removed
                                                                                  : TemplateRemoval::Held;
}

// Every folder of the per-user record that is not a target now is stale: its templates are deleted and its line
// leaves the shared list; when deleting fails, or its drive is away, it stays recorded (without a copy) and listed.
// A recorded folder that is not a full path leads wherever the program was started from: nothing is deleted
// through it, and it leaves both records. All ten values are looked at: an empty value 0 (no application-data
// folder) does not hide the others.
void removeStaleFolders(StartupSlots& slots, std::vector<std::wstring>& lines, WordTemplateOutcome& outcome) {
    ScopedRegKey user = openKey(HKEY_CURRENT_USER, kSuiteMainKeyPath, KEY_READ | KEY_WOW64_32KEY);
    if (!user.isOpen())
        return;
    std::vector<std::wstring> handled;
    for (size_t n = 0; n < kStartupSlotCount; ++n) {
        std::wstring folder;
        if (!readRegString(folder, user, recordValueName(n).c_str(), KeyClosePolicy::KeepOpen) || folder.empty())
            continue;
        if (isRecordedFolder(slots, folder) || std::find(handled.begin(), handled.end(), folder) != handled.end())
            continue; // a target, or a folder recorded twice and dealt with already
        handled.push_back(folder);
        if (!isFullPath(folder + L"\\")) {
            outcome.notFullPaths.push_back(folder);
            clearListedFolder(lines, folder);
            continue;
        }
        switch (removeTemplateFiles(folder)) {
        case TemplateRemoval::Removed:
            clearListedFolder(lines, folder);
            continue;
        case TemplateRemoval::Held:
            outcome.removalFailed.push_back(folder);
            break;
        case TemplateRemoval::Unreachable:
            outcome.unreachable.push_back(folder);
            break;
        }
        // Kept for a later run. A value longer than this run can write back whole (another program's) is not cut
        // short: its list line stays.
        const int free = firstEmptySlot(slots);
        if (free >= 0 && folder.size() <= kRecordFolderUnits)
            slots[size_t(free)] = StartupSlot{folder, false};
    }
}

// The ten per-user values, empty ones included; false when the key cannot be opened or a value not written.
bool writeRecord(const StartupSlots& slots) {
    ScopedRegKey user;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSuiteMainKeyPath, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                        user.put(), nullptr) != ERROR_SUCCESS)
        return false;
    for (size_t n = 0; n < kStartupSlotCount; ++n)
        if (!writeRegString(slots[n].folder, user, recordValueName(n).c_str(), KeyClosePolicy::KeepOpen))
            return false;
    RegFlushKey(user.get());
    return true;
}

// A file of the template's name is in the folder (a folder of that name is not).
bool holdsTemplateFile(const std::wstring& folder) {
    return isFile(folder + kTemplateName) || isFile(folder + kOldTemplateName);
}

// Copies the template into every slot that receives it. A folder that did not receive it leaves its slot, so that
// the records name only folders holding a template, unless a template of an earlier run is still there (Word holds
// it): that one stays recorded for a later removal. False when a slot was left.
bool copyTemplates(StartupSlots& slots, const std::wstring& source, std::vector<std::wstring>& failed) {
    bool allRecorded = true;
    for (size_t n = 0; n < kStartupSlotCount; ++n) {
        StartupSlot& slot = slots[n];
        if (slot.folder.empty() || !slot.receivesTemplate)
            continue;
        // The user's own STARTUP folder is where Word looks even before Word has made it (Word never run yet).
        if (n == 0)
            SHCreateDirectoryExW(nullptr, slot.folder.c_str(), nullptr);
        if (CopyFileW(source.c_str(), (slot.folder + kTemplateName).c_str(), FALSE))
            continue;
        failed.push_back(slot.folder);
        if (!holdsTemplateFile(slot.folder)) {
            slot = StartupSlot();
            allRecorded = false;
        }
    }
    return allRecorded;
}
} // namespace

WordTemplateResult installWordTemplate(bool install, const WordTemplateEnvironment& environment,
                                       WordTemplateOutcome& outcome) {
    outcome = WordTemplateOutcome();
    std::wstring mainFolder;
    if (!readMainFolder(mainFolder))
        return outcome.result = WordTemplateResult::NoSuiteInstall;
    outcome.templateSource = mainFolder + kTemplateName;
    if (install && !isFile(outcome.templateSource))
        return outcome.result = WordTemplateResult::TemplateMissing;

    StartupSlots slots; // during a removal no folder is a target
    if (install)
        findStartupTargets(slots, environment.appDataFolder);

    outcome.sharedListPath = sharedListPath(environment, mainFolder);
    // Held until the list is rewritten, so that two users' runs do not lose each other's lines. Without it the
    // templates and the per-user record are still handled; the list is left as it is.
    SharedListLock lock(kSharedListMutexName, environment.sharedListLockTimeoutMs);
    SharedListContent list;
    if (lock.held())
        list = readSharedList(outcome.sharedListPath);

    removeStaleFolders(slots, list.lines, outcome);
    // The record is written before any copy, so that no template lies anywhere unrecorded; a folder whose copy
    // failed leaves it again.
    if (!writeRecord(slots))
        return outcome.result = WordTemplateResult::UserKeyNotWritable; // the list stays as it was
    if (!copyTemplates(slots, outcome.templateSource, outcome.copyFailed) && !writeRecord(slots))
        return outcome.result = WordTemplateResult::UserKeyNotWritable;
    // Without the lock no list was read, and writeSharedList says so.
    outcome.sharedListProblem = writeSharedList(outcome.sharedListPath, list, rewrittenSharedList(slots, list.lines),
                                                environment.sharedListWrite);

    if (!outcome.copyFailed.empty())
        outcome.result = WordTemplateResult::CopyFailed;
    else if (!outcome.removalFailed.empty() || !outcome.unreachable.empty() || !outcome.notFullPaths.empty())
        outcome.result = WordTemplateResult::RemovalIncomplete;
    else if (outcome.sharedListProblem != SharedListProblem::None)
        outcome.result = WordTemplateResult::SharedListNotUpdated;
    else
        outcome.result = WordTemplateResult::Ok;
    return outcome.result;
}

int32_t installWordTemplate(bool install) {
    WordTemplateOutcome outcome;
    return int32_t(installWordTemplate(install, WordTemplateEnvironment(), outcome));
}
