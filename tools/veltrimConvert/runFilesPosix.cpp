// The run's files natively; see runFiles.h. Each noted name is a fixed buffer with the file's device and inode, and a
// flag set only once they are whole, so that the handler reads nothing half written. They are written by the driver's
// main thread; the handler reads them on whichever thread the signal comes to.
#include "runFiles.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kMaxPath = 4096;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct NotedFile {
    std::atomic<bool> noted{false}; // the fields below are whole and to be acted on
    char path[kMaxPath] = {};
    dev_t device = 0;
    ino_t inode = 0;
};

static_assert(std::atomic<bool>::is_always_lock_free, "a handler may only touch lock-free atomics");
NotedFile gNoted[size_t(RunFile::Count)]; // main thread writes, the handler reads

void onInterrupt(int signal) {
    for (NotedFile& noted : gNoted) {
        struct stat byName {};
        if (noted.noted.load() && ::lstat(noted.path, &byName) == 0 && S_ISREG(byName.st_mode) &&
            byName.st_dev == noted.device && byName.st_ino == noted.inode)
            ::unlink(noted.path);
    }
    // Installed with SA_RESETHAND: raised again once this returns, the signal ends the process as it would have.
    ::raise(signal);
}
} // namespace

void removeRunFilesWhenInterrupted() {
    for (int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        action.sa_flags = SA_RESETHAND;
        sigfillset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void noteRunFile(RunFile which, const std::filesystem::path& name, const NativeFile& file) {
    NotedFile& noted = gNoted[size_t(which)];
    noted.noted.store(false);
    struct stat opened {};
    const std::string& path = name.native();
    // A name too long for the store stays unnoted: the run goes on, as it would without the handler.
    if (path.size() >= kMaxPath || ::fstat(int(file.handle()), &opened) != 0)
        return;
    std::memcpy(noted.path, path.c_str(), path.size() + 1);
    noted.device = opened.st_dev;
    noted.inode = opened.st_ino;
    noted.noted.store(true);
}

void forgetRunFile(RunFile which) {
    gNoted[size_t(which)].noted.store(false);
}
