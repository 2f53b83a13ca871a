// The run's files on Windows; see runFiles.h. The console's handler runs on a thread of the system's while the
// driver's main thread goes on, so the noted names are kept under a lock. Deleting goes through the file seam, which
// judges each file on its own handle.
#include "runFiles.h"

#include <windows.h>

#include <mutex>

namespace {
std::mutex gLock;                                     // guards gNoted
std::filesystem::path gNoted[size_t(RunFile::Count)]; // empty: nothing noted

BOOL WINAPI onConsoleEvent(DWORD /*event*/) {
    try {
        const std::lock_guard<std::mutex> hold(gLock);
        for (const std::filesystem::path& name : gNoted) {
            if (!name.empty())
                (void)deleteNativeFile(name);
        }
    } catch (...) {
        // Nothing more to do than what the system does next: end the process.
    }
    return FALSE; // the next handler, at last the system's, ends the process
}
} // namespace

void removeRunFilesWhenInterrupted() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void noteRunFile(RunFile which, const std::filesystem::path& name, const NativeFile& /*file*/) {
    const std::lock_guard<std::mutex> hold(gLock);
    gNoted[size_t(which)] = name;
}

void forgetRunFile(RunFile which) {
    const std::lock_guard<std::mutex> hold(gLock);
    gNoted[size_t(which)].clear();
}
