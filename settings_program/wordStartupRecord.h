// The bookkeeping of the Word start-up template installer that needs no system: the ten record slots (per user, the
// "wordStartup%d" values), which recorded folders are current, the shared "wordstartup" list as it is rewritten, and
// the path forms of Word's STARTUP-PATH values. Files, registry and the folder tests live in the *Win.cpp files.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kStartupSlotCount = 10;
// The longest folder one "wordStartup%d" value holds whole (writeRegString cuts a longer text, and the suite's other
// programs read these values into 1024 bytes). A longer folder is never a target: a record cut short would name
// another folder, and a removal would miss the template.
constexpr size_t kRecordFolderUnits = 511;

// One slot of the record: a folder (no trailing backslash; empty for an empty slot) and whether this run puts the
// template into it. A folder kept only because its old template could not be deleted stays recorded, so that a
// later run tries again, but never receives a copy: a removal must not install.
struct StartupSlot {
    std::wstring folder;
    bool receivesTemplate = false;
};
using StartupSlots = std::array<StartupSlot, kStartupSlotCount>;

// True when the folder equals (whole, case-sensitively) any non-empty slot, wherever it sits: slot 0 is empty
// when the user has no application-data folder, and the slots behind it still count.
bool isRecordedFolder(const StartupSlots& slots, const std::wstring& folder);

// The index of the first empty slot, or -1 when all ten are taken.
int firstEmptySlot(const StartupSlots& slots);

// The folder without one trailing backslash (or slash).
std::wstring withoutTrailingBackslash(std::wstring folder);

// The root of the volume a path lies on, so that a missing folder can be told from a drive that is not there now:
// "C:\" for "C:\a" (and "C:a"), "\\server\share\" for "\\server\share\a", "\\?\C:\" and "\\?\UNC\server\share\"
// for their long forms. Empty when the path names no volume (a relative path, "\a", an incomplete UNC name).
std::wstring volumeRootOf(const std::wstring& path);

// Whether a path names one place whatever folder the program was started from: a drive and its root ("C:\a",
// "C:/a"), a whole UNC name ("\\server\share", with or without more behind it), or their long forms ("\\?\C:\a",
// "\\?\UNC\server\share"). Not a relative path ("a"), a drive-relative one ("C:a", a bare "C:") or one from the
// current drive's root ("\a"). A folder as the slots hold it (its trailing backslash dropped) is judged with a
// backslash after it, so that "C:" there stands for "C:\".
bool isFullPath(const std::wstring& path);

// Whether a text still holds a variable reference ("%NAME%", a name of one unit or more) after the system expanded
// what it knows: a folder whose name depends on a variable that is not set cannot be judged.
bool holdsUnexpandedVariable(const std::wstring& text);

// Clears (empties) the first line equal to the folder; true when there was one.
bool clearListedFolder(std::vector<std::wstring>& lines, const std::wstring& folder);

// The shared list after a run: this user's non-empty slots in slot order, then every old non-empty line that equals
// none of them, in its old order (other users' folders, and this user's folders still holding a template, stay).
std::vector<std::wstring> rewrittenSharedList(const StartupSlots& slots, const std::vector<std::wstring>& oldLines);
