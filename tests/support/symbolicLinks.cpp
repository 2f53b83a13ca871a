// Symbolic links for tests; see symbolicLinks.h.
#include "symbolicLinks.h"

#include <system_error>

#ifdef _WIN32
#include "scopedWin.h"
#endif

namespace fs = std::filesystem;

namespace testing_support {

#ifdef _WIN32
namespace {
// Whether anything, a link leading nowhere included, has the name (Wine answers through the link's own entry).
bool nameTaken(const fs::path& path) {
    WIN32_FIND_DATAW found{};
    return ScopedFindHandle(FindFirstFileW(path.c_str(), &found)).isOpen();
}

// Runs a Unix program through Wine, which starts it without a process to wait on: the caller waits for its effect.
bool startUnixProgram(const std::string& commandLine) {
    std::wstring command(commandLine.begin(), commandLine.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {}; // Wine fills in no handles for a Unix program: nothing to close
    return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) !=
           FALSE;
}

bool waitForName(const fs::path& path, bool taken) {
    for (int attempt = 0; attempt < 250; ++attempt, Sleep(20))
        if (nameTaken(path) == taken)
            return true;
    return false;
}

bool waitForDrive(const fs::path& root, bool present) {
    for (int attempt = 0; attempt < 250; ++attempt, Sleep(20))
        if ((GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES) == present)
            return true;
    return false;
}
} // namespace

std::string unixPathOf(const fs::path& path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    char* name = toUnix != nullptr ? toUnix(path.c_str()) : nullptr;
    if (name == nullptr)
        return {};
    std::string text(name);
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

SymbolicLink::SymbolicLink(const fs::path& target, const fs::path& link) : link_(link) {
    const std::string from = unixPathOf(target);
    const std::string at = unixPathOf(link);
    made_ = !from.empty() && !at.empty() && startUnixProgram("/bin/ln -s \"" + from + "\" \"" + at + "\"") &&
            waitForName(link_, true);
}

SymbolicLink::~SymbolicLink() {
    if (made_ && startUnixProgram("/bin/rm -f \"" + unixPathOf(link_) + "\""))
        waitForName(link_, false);
}

MappedDrive::MappedDrive(wchar_t letter, const fs::path& folder)
    : root_(std::wstring(1, letter) + L":\\"), folder_(unixPathOf(folder)) {
    // Wine names C: by its link in dosdevices: ".../dosdevices/c:/".
    const std::string c = unixPathOf(L"C:\\");
    const size_t at = c.rfind("/c:/");
    if (at != std::string::npos && !folder_.empty() && letter >= L'A' && letter <= L'Z')
        link_ = c.substr(0, at + 1) + char(letter - L'A' + 'a') + ":";
}

MappedDrive::~MappedDrive() {
    // Wine keeps the identities (device and inode) of its drives' folders for up to a second when it turns a Unix
    // path into a Windows one (a final path, say). Once the folder is deleted, a folder made meanwhile on its inode
    // would seem to lie on this drive, so the record lasts until Wine has looked again.
    if (connected_ && disconnect())
        Sleep(1500);
}

bool MappedDrive::connect() {
    connected_ = !link_.empty() && startUnixProgram("/bin/ln -sfn \"" + folder_ + "\" \"" + link_ + "\"") &&
                 waitForDrive(root_, true);
    return connected_;
}

bool MappedDrive::disconnect() {
    if (!connected_)
        return !link_.empty();
    connected_ = !(startUnixProgram("/bin/rm -f \"" + link_ + "\"") && waitForDrive(root_, false));
    return !connected_;
}
#else
std::string unixPathOf(const fs::path& /*path*/) {
    return {};
}

SymbolicLink::SymbolicLink(const fs::path& target, const fs::path& link) : link_(link) {
    std::error_code error;
    fs::create_symlink(target, link, error);
    made_ = !error;
}

SymbolicLink::~SymbolicLink() {
    std::error_code ignored;
    if (made_)
        fs::remove(link_, ignored);
}

MappedDrive::MappedDrive(wchar_t /*letter*/, const fs::path& /*folder*/) {}
MappedDrive::~MappedDrive() = default;
bool MappedDrive::connect() {
    return false;
}
bool MappedDrive::disconnect() {
    return false;
}
#endif

} // namespace testing_support
