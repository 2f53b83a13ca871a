// The command-line driver as a user runs it, natively and under Wine: a document converted onto itself (by one name,
// through "./", through a hard link or a symbolic link, in another letter case on Windows) converts as into a file of
// its own; every output a user may name gets the document as a plain write would give it (a file through any link,
// a pipe, a device, the standard output), and a replaced file keeps what it had besides its bytes (its permissions,
// owner and attributes); a run that fails or is interrupted leaves the output, and so the input when the two are one
// file, byte for byte as it was, with no file of the driver's left beside it or in the temporary folder.
#include "symbolicLinks.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "finalPaths.h"
#include "scopedWin.h"
#else
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace testing_support;

namespace {
#ifdef _WIN32
const fs::path kDriver = fs::path("Z:" VELTRIM_DRIVER);
const fs::path kSample = fs::path("Z:" VELTRIM_SAMPLE_RTF);
const fs::path kReadme = fs::path("Z:" VELTRIM_README);
#else
const fs::path kDriver = fs::path(VELTRIM_DRIVER);
const fs::path kSample = fs::path(VELTRIM_SAMPLE_RTF);
const fs::path kReadme = fs::path(VELTRIM_README);
constexpr uid_t kNobody = 65534;  // the unprivileged user (and group) of Debian's base system
constexpr long kWriteSyscall = 1; // x86-64 system call numbers, as /proc/<pid>/syscall shows them
constexpr long kOpenatSyscall = 257;
#endif
constexpr int kSubstitutedFd = 63;                      // where bash opens a >(command) in the program it starts
constexpr size_t kLargeDocumentText = size_t(16) << 20; // text enough that a run is caught while it converts

// One end of a pipe that the test reads from or writes into, and the child's end. What comes out of it is collected
// on a thread of its own, so that a child writing more than the pipe holds never waits for the test.
class Pipe {
public:
    Pipe() {
#ifdef _WIN32
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (CreatePipe(&read, &write, &inherited, 0)) {
            SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
            read_ = ScopedHandle(read);
            childEnd_ = ScopedHandle(write);
        }
#else
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read_ = ends[0];
            childEnd_ = ends[1];
        }
#endif
    }
    ~Pipe() {
        closeChildEnd();
        if (reader_.joinable())
            reader_.join();
#ifndef _WIN32
        if (read_ >= 0)
            ::close(read_);
#endif
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

#ifdef _WIN32
    HANDLE childEnd() const {
        return childEnd_.get();
    }
#else
    int childEnd() const {
        return childEnd_;
    }
    // Fills the pipe up to a page, so that the child's first write to it waits until the test reads.
    bool fillUp() {
        if (::fcntl(childEnd_, F_SETPIPE_SZ, 4096) < 0 || ::fcntl(childEnd_, F_SETFL, O_NONBLOCK) != 0)
            return false;
        const char filler[256] = {};
        while (::write(childEnd_, filler, sizeof filler) > 0) {
        }
        return errno == EAGAIN && ::fcntl(childEnd_, F_SETFL, 0) == 0;
    }
#endif
    // Collects what comes out of the pipe from now on.
    void collect() {
        reader_ = std::thread([this] {
            char buffer[65536];
            for (;;) {
#ifdef _WIN32
                DWORD got = 0;
                if (!ReadFile(read_.get(), buffer, sizeof buffer, &got, nullptr) || got == 0)
                    return;
#else
                const ssize_t got = ::read(read_, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return;
#endif
                collected_.append(buffer, size_t(got));
            }
        });
    }
    // Once the child has ended: closes the test's copy of the child's end and returns all that came.
    std::string collected() {
        closeChildEnd();
        if (reader_.joinable())
            reader_.join();
        return collected_;
    }

private:
    void closeChildEnd() {
#ifdef _WIN32
        childEnd_.close();
#else
        if (childEnd_ >= 0)
            ::close(childEnd_);
        childEnd_ = -1;
#endif
    }

#ifdef _WIN32
    ScopedHandle read_;
    ScopedHandle childEnd_;
#else
    int read_ = -1;
    int childEnd_ = -1;
#endif
    std::thread reader_;
    std::string collected_; // written by the reader thread until it is joined
};

// How one run of the driver is started. It runs in `folder` (where an output named "-" would land as a file), with
// `temporary` as its temporary folder.
struct RunSetup {
    fs::path folder;
    fs::path temporary;
    bool progress = false;        // --progress: the driver reports how far it is on its standard error
    unsigned fileSizeLimitKb = 0; // natively, above 0: writes past this many KiB fail, as on a full disk
    bool flushFails = false;      // natively: the system cannot write files through to the disk (fsync fails)
    bool asNobody = false;        // natively: the run is the unprivileged user's, for whom permissions count
    unsigned umask = 022;         // natively
    Pipe* standardOutput = nullptr;
    Pipe* standardError = nullptr;
    Pipe* substituted = nullptr; // natively: open in the driver at kSubstitutedFd, as bash opens a >(command)
};

#ifdef _WIN32
using Child = ScopedHandle; // the driver's process

// The child's temporary folder is set in the test's environment while the child starts; the test's own is put back.
class TemporaryFolderForChild {
public:
    explicit TemporaryFolderForChild(const fs::path& temporary) {
        GetEnvironmentVariableW(L"TMP", savedTmp_, MAX_PATH + 1);
        GetEnvironmentVariableW(L"TEMP", savedTemp_, MAX_PATH + 1);
        SetEnvironmentVariableW(L"TMP", temporary.c_str());
        SetEnvironmentVariableW(L"TEMP", temporary.c_str());
    }
    ~TemporaryFolderForChild() {
        SetEnvironmentVariableW(L"TMP", savedTmp_[0] != 0 ? savedTmp_ : nullptr);
        SetEnvironmentVariableW(L"TEMP", savedTemp_[0] != 0 ? savedTemp_ : nullptr);
    }

private:
    wchar_t savedTmp_[MAX_PATH + 1] = {};
    wchar_t savedTemp_[MAX_PATH + 1] = {};
};

// Starts the driver with `arguments`, each quoted on its command line.
Child startDriver(const std::vector<fs::path>& arguments, const RunSetup& setup) {
    std::wstring command = L"\"" + kDriver.wstring() + L"\"";
    for (const fs::path& argument : arguments)
        command += L" \"" + argument.wstring() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    const bool redirected = setup.standardOutput != nullptr || setup.standardError != nullptr;
    if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = setup.standardOutput != nullptr ? setup.standardOutput->childEnd() : INVALID_HANDLE_VALUE;
        startup.hStdError = setup.standardError != nullptr ? setup.standardError->childEnd() : INVALID_HANDLE_VALUE;
    }
    PROCESS_INFORMATION started = {};
    const TemporaryFolderForChild temporary(setup.temporary);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, redirected ? TRUE : FALSE, CREATE_NO_WINDOW, nullptr,
                        setup.folder.c_str(), &startup, &started))
        return Child();
    const ScopedHandle thread(started.hThread);
    return Child(started.hProcess);
}

// The driver's exit code once it has ended; -1 when it did not end within two minutes.
int exitCodeOf(Child& child) {
    DWORD code = 0;
    if (!child.isValid() || WaitForSingleObject(child.get(), 120000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(child.get(), &code))
        return -1;
    return int(code);
}
#else
using Child = pid_t; // the driver's process id, -1 when it was not started

// A system call filter under which fsync and fdatasync fail with EIO: a disk that cannot write a file through.
void refuseFlushes() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(126);
}

[[noreturn]] void becomeDriver(const std::vector<fs::path>& arguments, const RunSetup& setup) {
    if (::chdir(setup.folder.c_str()) != 0)
        _exit(126);
    setenv("TMPDIR", setup.temporary.c_str(), 1);
    ::umask(setup.umask);
    if (setup.fileSizeLimitKb != 0) {
        // Writes past the limit fail with EFBIG instead of ending the process, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = rlim_t(setup.fileSizeLimitKb) * 1024;
        const struct rlimit limit = {bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.standardOutput != nullptr)
        ::dup2(setup.standardOutput->childEnd(), STDOUT_FILENO);
    if (setup.standardError != nullptr)
        ::dup2(setup.standardError->childEnd(), STDERR_FILENO);
    if (setup.substituted != nullptr)
        ::dup2(setup.substituted->childEnd(), kSubstitutedFd);
    if (setup.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        _exit(126);
    if (setup.flushFails)
        refuseFlushes();
    std::vector<char*> argv = {const_cast<char*>(kDriver.c_str())};
    for (const fs::path& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(kDriver.c_str(), argv.data());
    _exit(127);
}

// Starts the driver with `arguments`.
Child startDriver(const std::vector<fs::path>& arguments, const RunSetup& setup) {
    const pid_t child = fork();
    if (child == 0)
        becomeDriver(arguments, setup);
    return child;
}

// The driver's exit code once it has ended; -1 when it did not end by itself, -signal when a signal ended it.
int exitCodeOf(Child& child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    child = -1;
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The system call the child's main thread waits in and its first argument; false once it has ended.
bool childWaitsIn(pid_t child, long& call, long& firstArgument) {
    const std::string text = readFileBytes("/proc/" + std::to_string(child) + "/syscall");
    return std::sscanf(text.c_str(), "%ld %lx", &call, &firstArgument) == 2;
}

// Waits until the child's main thread waits in system call `call` (with `firstArgument`, unless negative) and
// `alsoTrue` holds; false when the child ends first or a minute passes.
template <typename Condition>
bool waitUntilChildWaitsIn(pid_t child, long call, long firstArgument, Condition alsoTrue) {
    for (int attempt = 0; attempt < 60000; ++attempt, ::usleep(1000)) {
        long now = -1;
        long argument = -1;
        if (waitpid(child, nullptr, WNOHANG | WNOWAIT) == child)
            return false;
        if (childWaitsIn(child, now, argument) && now == call && (firstArgument < 0 || argument == firstArgument) &&
            alsoTrue())
            return true;
    }
    return false;
}

// The permission bits of the files the child holds open in `folder` (the unnamed ones too, through /proc).
std::vector<unsigned> modesOfFilesOpenIn(pid_t child, const fs::path& folder) {
    std::vector<unsigned> modes;
    const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        struct stat info {};
        if (!error && target.rfind(folder.string() + "/", 0) == 0 && ::stat(entry.path().c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            modes.push_back(unsigned(info.st_mode & 07777));
    }
    return modes;
}
#endif

// Starts the driver on `input` and `output` (Equation Editor 3.x objects, so that both formats' writers are on the
// road).
Child startDriver(const fs::path& input, const fs::path& output, const RunSetup& setup) {
    std::vector<fs::path> arguments = {"--format=eq3"};
    if (setup.progress)
        arguments.push_back("--progress");
    arguments.push_back(input);
    arguments.push_back(output);
    return startDriver(arguments, setup);
}

// Runs the driver on `input` and `output` as startDriver does. Returns its exit code, -1 when it could not be run or
// did not end by itself.
int runDriver(const fs::path& input, const fs::path& output, const RunSetup& setup) {
    Child child = startDriver(input, output, setup);
    return exitCodeOf(child);
}

// What one run of the driver printed, without the CR bytes of Windows' text mode, and how it ended.
struct Printed {
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

Printed runDriverPrinting(const std::vector<fs::path>& arguments, RunSetup setup) {
    Pipe standardOutput;
    Pipe standardError;
    setup.standardOutput = &standardOutput;
    setup.standardError = &standardError;
    standardOutput.collect();
    standardError.collect();
    Child child = startDriver(arguments, setup);
    Printed printed;
    printed.exitCode = exitCodeOf(child);
    for (auto [text, pipe] :
         {std::pair{&printed.standardOutput, &standardOutput}, {&printed.standardError, &standardError}}) {
        *text = pipe->collected();
        text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
    }
    return printed;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the name `link` still leads to `target` through a symbolic link.
bool leadsTo(const fs::path& link, const fs::path& target) {
#ifdef _WIN32
    // Wine shows a link to a file as a plain file: only the final path of what it opens gives it away.
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const ScopedHandle byLink(
        CreateFileW(link.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    const ScopedHandle byTarget(
        CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return byLink.isValid() && byTarget.isValid() && finalPathOf(byLink.get()) == finalPathOf(byTarget.get()) &&
           finalPathMatch(byLink.get(), link.wstring()) == FinalPathMatch::Elsewhere;
#else
    std::error_code error;
    return fs::is_symlink(link, error) && fs::read_symlink(link, error) == target;
#endif
}

// Whether anything holds the name, a link leading nowhere included (which Wine does not show at all).
bool nameIsTaken(const fs::path& path) {
#ifdef _WIN32
    const ScopedHandle probe(
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return !probe.isValid() && GetLastError() == ERROR_FILE_EXISTS;
#else
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
#endif
}

// A folder on another file system than the test's temporary folder (natively tmpfs's /dev/shm), so that the driver's
// hand-over cannot be a hard link there; empty where there is none.
class FolderElsewhere {
public:
    explicit FolderElsewhere(const fs::path& besides) {
#ifndef _WIN32
        struct stat here {};
        struct stat there {};
        const fs::path candidate = fs::path("/dev/shm") / ("veltrim-test-" + std::to_string(::getpid()));
        std::error_code error;
        if (::stat(besides.c_str(), &here) == 0 && ::stat("/dev/shm", &there) == 0 && here.st_dev != there.st_dev &&
            fs::create_directories(candidate, error))
            path_ = candidate;
#else
        (void)besides;
#endif
    }
    ~FolderElsewhere() {
        std::error_code error;
        if (!path_.empty())
            fs::remove_all(path_, error);
    }
    FolderElsewhere(const FolderElsewhere&) = delete;
    FolderElsewhere& operator=(const FolderElsewhere&) = delete;
    const fs::path& path() const {
        return path_;
    }

private:
    fs::path path_;
};

#ifdef _WIN32
// Sets or clears file attributes for a case; they are cleared again before the folder goes, since a read-only file
// would stay in it.
void setAttributes(const fs::path& path, DWORD attributes) {
    EXPECT_TRUE(SetFileAttributesW(path.c_str(), attributes)) << path;
}

DWORD attributesOf(const fs::path& path) {
    return GetFileAttributesW(path.c_str());
}

// A named pipe that the test serves: what a client writes into it is collected.
class NamedPipeServer {
public:
    explicit NamedPipeServer(const std::wstring& name) : name_(L"\\\\.\\pipe\\" + name) {
        pipe_ = ScopedHandle(
            CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr));
        reader_ = std::thread([this] {
            if (!ConnectNamedPipe(pipe_.get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
                return;
            char buffer[65536];
            DWORD got = 0;
            while (ReadFile(pipe_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
                collected_.append(buffer, got);
        });
    }
    ~NamedPipeServer() { (void)collected(); }
    NamedPipeServer(const NamedPipeServer&) = delete;
    NamedPipeServer& operator=(const NamedPipeServer&) = delete;
    const std::wstring& name() const { return name_; }
    // Once the client is gone: all that came. A server that no client reached is reached by the test itself.
    std::string collected() {
        if (reader_.joinable()) {
            ScopedHandle unblock(
                CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            unblock.close();
            reader_.join();
        }
        return collected_;
    }

private:
    std::wstring name_;
    ScopedHandle pipe_;
    std::thread reader_;
    std::string collected_; // written by the reader thread until it is joined
};
#endif

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(documents());
        fs::create_directories(temporary());
        original_ = readFileBytes(kSample);
        // What the driver makes of the sample in a file of its own.
        writeFileBytes(documents() / "reference.rtf", original_);
        ASSERT_EQ(runDriver(documents() / "reference.rtf", documents() / "converted.rtf", setup()), 0);
        converted_ = readFileBytes(documents() / "converted.rtf");
        ASSERT_NE(converted_, original_);
        fs::remove(documents() / "reference.rtf");
        fs::remove(documents() / "converted.rtf");
    }

    fs::path documents() const { return folder_.path() / "documents"; }
    fs::path temporary() const { return folder_.path() / "temporary"; }
    RunSetup setup() const {
        RunSetup setup;
        setup.folder = folder_.path();
        setup.temporary = temporary();
        return setup;
    }
    // Fresh documents and temporary folders for the next case, whatever the last one left.
    void clearDocuments() {
        for (const fs::path& folder : {documents(), temporary()}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
    }
    // The sample with enough text after it that a run of the driver over it can be caught while it converts.
    std::string largeDocument() const {
        std::string document = original_.substr(0, original_.rfind('}'));
        const std::string line = "\\par " + std::string(1018, 'a') + "\r\n";
        document.reserve(document.size() + kLargeDocumentText + 8);
        while (document.size() < kLargeDocumentText)
            document += line;
        return document + "}\r\n";
    }

    TempFolder folder_;
    std::string original_;
    std::string converted_;
};

TEST_F(Driver, ADocumentConvertedOntoItselfConverts) {
    enum class SecondName { None, HardLink, SymbolicLink };
    const struct {
        const char* name;
        const char* input; // in the documents folder, which holds doc.rtf
        const char* output;
        SecondName secondName; // link.rtf, made before the run
        bool windowsOnly;
    } cases[] = {
        {"one name", "doc.rtf", "doc.rtf", SecondName::None, false},
        {"through ./", "./doc.rtf", "doc.rtf", SecondName::None, false},
        {"from a hard link of it", "link.rtf", "doc.rtf", SecondName::HardLink, false},
        {"in another letter case", "DOC.RTF", "doc.rtf", SecondName::None, true},
        {"from a symbolic link to it", "link.rtf", "doc.rtf", SecondName::SymbolicLink, false},
        {"onto a symbolic link to it", "doc.rtf", "link.rtf", SecondName::SymbolicLink, false},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
#ifndef _WIN32
        if (cases[row].windowsOnly)
            continue;
#endif
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const fs::path document = documents() / "doc.rtf";
        const fs::path link = documents() / "link.rtf";
        writeFileBytes(document, original_);
        if (cases[row].secondName == SecondName::HardLink)
            fs::create_hard_link(document, link);
        std::unique_ptr<SymbolicLink> symbolicLink;
        if (cases[row].secondName == SecondName::SymbolicLink) {
            symbolicLink = std::make_unique<SymbolicLink>(document, link);
            ASSERT_TRUE(symbolicLink->made());
        }
        EXPECT_EQ(runDriver(documents() / cases[row].input, documents() / cases[row].output, setup()), 0);
        EXPECT_TRUE(readFileBytes(document) == converted_) << "not converted as into a file of its own";
        std::vector<std::string> expected = {"doc.rtf"};
        if (cases[row].secondName == SecondName::HardLink) {
            // The input, by its other name, is never changed.
            EXPECT_TRUE(readFileBytes(link) == original_);
            expected.push_back("link.rtf");
        }
        if (cases[row].secondName == SecondName::SymbolicLink) {
            EXPECT_TRUE(leadsTo(link, document)) << "the link did not stay";
            expected.push_back("link.rtf");
        }
        EXPECT_EQ(namesIn(documents()), sorted(expected));
        EXPECT_EQ(namesIn(temporary()), std::vector<std::string>{});
        symbolicLink.reset();
        clearDocuments();
    }
}

// Every kind of input and output a user may name, as a plain write would treat it: a link is followed (and stays), a
// pipe or a device is written as it is, "-" is the standard output. The input is doc.rtf unless said otherwise.
TEST_F(Driver, TheDocumentGoesWhereTheOutputNameLeads) {
    enum class Input {
        Document,    // doc.rtf
        LinkToOther, // link.rtf, a symbolic link to doc.rtf in another folder
        Fifo,        // doc.fifo, a named pipe: refused
    };
    enum class Output {
        NewFile,           // out.rtf, which does not exist yet
        LinkToEarlier,     // out.rtf, a symbolic link to earlier.rtf, an earlier result
        DanglingLink,      // out.rtf, a symbolic link to made.rtf, which does not exist yet
        HardLinkedEarlier, // out.rtf, an earlier result that is also other.rtf
        Fifo,              // out.fifo, a named pipe the test reads
        CharacterDevice,   // null, the null device made in the folder
        Dash,              // "-": the standard output, which the test reads
        DevStdout,         // "/dev/stdout", likewise
        Substituted,       // "/dev/fd/63": a pipe the test reads, as bash's >(command) passes it
        NamedPipe,         // a Windows named pipe that the test serves
        Nul,               // the Windows NUL device
    };
    enum class Lands {
        InFile,   // in the file of the documents folder named by `file`
        ToReader, // to the test, which reads the pipe
        Nowhere,  // nowhere to be read: a null device, or the run was refused
    };
    const struct {
        const char* name;
        Input input;
        Output output;
        int exitCode;
        Lands lands;
        const char* file; // for Lands::InFile
        On on;
    } cases[] = {
        {"an input that is a link", Input::LinkToOther, Output::NewFile, 0, Lands::InFile, "out.rtf", On::Both},
        {"a FIFO as input", Input::Fifo, Output::NewFile, 1, Lands::Nowhere, nullptr, On::NativeOnly},
        {"a link to an earlier result", Input::Document, Output::LinkToEarlier, 0, Lands::InFile, "earlier.rtf",
         On::Both},
        {"a link that leads nowhere", Input::Document, Output::DanglingLink, 0, Lands::InFile, "made.rtf",
         On::NativeOnly},
        // Wine shows a link that leads nowhere as no name at all: it is refused rather than replaced.
        {"a link that leads nowhere, refused", Input::Document, Output::DanglingLink, 1, Lands::Nowhere, nullptr,
         On::WindowsOnly},
        {"a hard-linked earlier result", Input::Document, Output::HardLinkedEarlier, 0, Lands::InFile, "out.rtf",
         On::Both},
        {"a FIFO", Input::Document, Output::Fifo, 0, Lands::ToReader, nullptr, On::NativeOnly},
        {"a character device", Input::Document, Output::CharacterDevice, 0, Lands::Nowhere, nullptr, On::NativeOnly},
        {"- (the standard output)", Input::Document, Output::Dash, 0, Lands::ToReader, nullptr, On::Both},
        {"/dev/stdout", Input::Document, Output::DevStdout, 0, Lands::ToReader, nullptr, On::NativeOnly},
        {"a shell's >(command)", Input::Document, Output::Substituted, 0, Lands::ToReader, nullptr, On::NativeOnly},
        {"a named pipe", Input::Document, Output::NamedPipe, 0, Lands::ToReader, nullptr, On::WindowsOnly},
        {"NUL", Input::Document, Output::Nul, 0, Lands::Nowhere, nullptr, On::WindowsOnly},
    };
    const std::string earlier = "an earlier result";
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!runsHere(cases[row].on))
            continue;
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const auto& c = cases[row];
        const fs::path elsewhere = folder_.path() / "elsewhere";
        fs::create_directories(elsewhere);
        std::vector<std::string> names; // what the documents folder holds before the run
        fs::path input = documents() / "doc.rtf";
        std::unique_ptr<SymbolicLink> inputLink;
        std::unique_ptr<SymbolicLink> outputLink;
        switch (c.input) {
        case Input::Document:
            writeFileBytes(input, original_);
            names.push_back("doc.rtf");
            break;
        case Input::LinkToOther:
            writeFileBytes(elsewhere / "doc.rtf", original_);
            input = documents() / "link.rtf";
            inputLink = std::make_unique<SymbolicLink>(elsewhere / "doc.rtf", input);
            ASSERT_TRUE(inputLink->made());
            names.push_back("link.rtf");
            break;
        case Input::Fifo:
#ifndef _WIN32
            input = documents() / "doc.fifo";
            ASSERT_EQ(::mkfifo(input.c_str(), 0644), 0);
            names.push_back("doc.fifo");
#endif
            break;
        }
        fs::path output = documents() / "out.rtf";
        Pipe reader;
        RunSetup run = setup();
#ifdef _WIN32
        NamedPipeServer pipeServer(L"veltrimConvertTest-" + std::to_wstring(GetCurrentProcessId()));
#else
        int fifoReadEnd = -1;
        int fifoWriteEnd = -1; // the test's own writer, so that the reader sees no end before the driver's
#endif
        switch (c.output) {
        case Output::NewFile:
            break;
        case Output::LinkToEarlier:
            writeFileBytes(documents() / "earlier.rtf", earlier);
            outputLink = std::make_unique<SymbolicLink>(documents() / "earlier.rtf", output);
            ASSERT_TRUE(outputLink->made());
            names.insert(names.end(), {"earlier.rtf", "out.rtf"});
            break;
        case Output::DanglingLink:
            // Made to a file that is then removed: Wine shows no link that leads nowhere, not even to its maker.
            writeFileBytes(documents() / "made.rtf", "");
            outputLink = std::make_unique<SymbolicLink>(documents() / "made.rtf", output);
            ASSERT_TRUE(outputLink->made());
            fs::remove(documents() / "made.rtf");
            names.push_back("out.rtf");
            break;
        case Output::HardLinkedEarlier:
            writeFileBytes(output, earlier);
            fs::create_hard_link(output, documents() / "other.rtf");
            names.insert(names.end(), {"other.rtf", "out.rtf"});
            break;
        case Output::Fifo:
#ifndef _WIN32
            output = documents() / "out.fifo";
            ASSERT_EQ(::mkfifo(output.c_str(), 0644), 0);
            fifoReadEnd = ::open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            fifoWriteEnd = ::open(output.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fifoReadEnd, 0);
            ASSERT_EQ(::fcntl(fifoReadEnd, F_SETFL, 0), 0);
            names.push_back("out.fifo");
#endif
            break;
        case Output::CharacterDevice:
#ifndef _WIN32
            output = documents() / "null";
            if (::mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                std::printf("row %zu: no device can be made here (not root): not run\n", row);
                continue;
            }
            names.push_back("null");
#endif
            break;
        case Output::Dash:
            output = "-";
            run.standardOutput = &reader;
            break;
        case Output::DevStdout:
            output = "/dev/stdout";
            run.standardOutput = &reader;
            break;
        case Output::Substituted:
            output = "/dev/fd/" + std::to_string(kSubstitutedFd);
            run.substituted = &reader;
            break;
        case Output::NamedPipe:
#ifdef _WIN32
            output = pipeServer.name();
#endif
            break;
        case Output::Nul:
            output = "NUL";
            break;
        }
#ifndef _WIN32
        std::string fromFifo;
        std::thread fifoReader;
        if (fifoReadEnd >= 0) {
            fifoReader = std::thread([&fromFifo, fifoReadEnd] {
                char buffer[65536];
                for (ssize_t got; (got = ::read(fifoReadEnd, buffer, sizeof buffer)) > 0;)
                    fromFifo.append(buffer, size_t(got));
            });
        }
#endif
        reader.collect();
        EXPECT_EQ(runDriver(input, output, run), c.exitCode);
        std::string toReader = reader.collected();
#ifdef _WIN32
        if (c.output == Output::NamedPipe)
            toReader = pipeServer.collected();
#else
        if (fifoReadEnd >= 0) {
            ::close(fifoWriteEnd);
            fifoReader.join();
            ::close(fifoReadEnd);
            toReader = fromFifo;
        }
#endif
        switch (c.lands) {
        case Lands::InFile:
            EXPECT_TRUE(readFileBytes(documents() / c.file) == converted_) << "not converted into " << c.file;
            names.push_back(c.file);
            break;
        case Lands::ToReader:
            EXPECT_TRUE(toReader == converted_) << "the reader got " << toReader.size() << " bytes";
            EXPECT_FALSE(fs::exists(run.folder / "-")) << "written into a file named -";
            break;
        case Lands::Nowhere:
            break;
        }
        if (c.input == Input::LinkToOther) {
            EXPECT_TRUE(readFileBytes(elsewhere / "doc.rtf") == original_) << "the input was changed";
            EXPECT_TRUE(leadsTo(input, elsewhere / "doc.rtf"));
        } else if (c.input == Input::Document) {
            EXPECT_TRUE(readFileBytes(input) == original_) << "the input was changed";
        }
        if (c.output == Output::LinkToEarlier) {
            EXPECT_TRUE(leadsTo(output, documents() / "earlier.rtf")) << "the link did not stay";
        }
        if (c.output == Output::DanglingLink) {
            EXPECT_TRUE(c.exitCode != 0 || leadsTo(output, documents() / "made.rtf")) << "the link did not stay";
            EXPECT_TRUE(nameIsTaken(output)) << "the link did not stay";
        }
        if (c.output == Output::HardLinkedEarlier) {
            // The output's other name keeps what it had: the output is a new file now.
            EXPECT_EQ(readFileBytes(documents() / "other.rtf"), earlier);
        }
#ifndef _WIN32
        if (c.output == Output::CharacterDevice) {
            struct stat device {};
            EXPECT_TRUE(::stat(output.c_str(), &device) == 0 && S_ISCHR(device.st_mode)) << "the device was replaced";
        }
#endif
        // The names Wine does not show (a link that leads nowhere) are not listed.
        std::vector<std::string> shown = sorted(names);
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
#ifdef _WIN32
        if (c.output == Output::DanglingLink)
            shown.erase(std::remove(shown.begin(), shown.end(), "out.rtf"), shown.end());
#endif
        EXPECT_EQ(namesIn(documents()), shown);
        EXPECT_EQ(namesIn(temporary()), std::vector<std::string>{});
        // A link that still leads nowhere leads somewhere again, so that its removal can be seen to be done.
        if (c.output == Output::DanglingLink && !fs::exists(documents() / "made.rtf"))
            writeFileBytes(documents() / "made.rtf", "");
        inputLink.reset();
        outputLink.reset();
        fs::remove_all(elsewhere);
        clearDocuments();
    }
}

// A replaced output keeps what it had besides its bytes: natively its permission bits (never the set-user-ID and
// set-group-ID bits, which the new program text does not earn) and, where the system allows, its owner and group; on
// Windows its attributes. A new output gets what a plain new file gets.
TEST_F(Driver, TheNewOutputKeepsTheOldOnesAccess) {
    const struct {
        const char* name;
        bool exists;         // out.rtf holds an earlier result
        bool ontoItself;     // the output is the input
        unsigned mode;       // natively: the earlier result's permission bits
        bool ownedByNobody;  // natively: the earlier result's owner and group are nobody's
        unsigned umask;      // natively: the run's
        unsigned wantedMode; // natively: the output's permission bits afterwards
        uint32_t attributes; // on Windows: the earlier result's attributes (0: none set)
        On on;
    } cases[] = {
        {"a private output stays private", true, false, 0600, false, 022, 0600, 0, On::NativeOnly},
        {"a shared output stays shared", true, false, 0664, false, 077, 0664, 0, On::NativeOnly},
        {"set-user-ID and set-group-ID are not carried", true, false, 06755, false, 022, 0755, 0, On::NativeOnly},
        {"the owner and group are kept", true, false, 0640, true, 022, 0640, 0, On::NativeOnly},
        {"in place, the input's permissions", true, true, 0640, false, 022, 0640, 0, On::NativeOnly},
        {"a new output under umask 022", false, false, 0, false, 022, 0644, 0, On::NativeOnly},
        {"a new output under umask 077", false, false, 0, false, 077, 0600, 0, On::NativeOnly},
#ifdef _WIN32
        {"a hidden output stays hidden", true, false, 0, false, 0, 0, FILE_ATTRIBUTE_HIDDEN, On::WindowsOnly},
        {"in place, a hidden input stays hidden", true, true, 0, false, 0, 0, FILE_ATTRIBUTE_HIDDEN, On::WindowsOnly},
#endif
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!runsHere(cases[row].on))
            continue;
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const auto& c = cases[row];
        const fs::path input = documents() / "doc.rtf";
        const fs::path output = c.ontoItself ? input : documents() / "out.rtf";
        writeFileBytes(input, original_);
        if (c.exists && !c.ontoItself)
            writeFileBytes(output, "an earlier result");
        RunSetup run = setup();
#ifdef _WIN32
        if (c.attributes != 0)
            setAttributes(output, c.attributes);
        EXPECT_EQ(runDriver(input, output, run), 0);
        EXPECT_EQ(attributesOf(output) & c.attributes, c.attributes) << "attributes lost";
        setAttributes(output, FILE_ATTRIBUTE_NORMAL);
#else
        run.umask = c.umask;
        if (c.exists) {
            ASSERT_EQ(::chmod(output.c_str(), c.mode), 0);
            if (c.ownedByNobody) {
                ASSERT_EQ(::chown(output.c_str(), kNobody, kNobody), 0);
            }
        }
        EXPECT_EQ(runDriver(input, output, run), 0);
        struct stat info {};
        ASSERT_EQ(::stat(output.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.wantedMode);
        const uid_t owner = c.ownedByNobody ? kNobody : ::getuid();
        const gid_t group = c.ownedByNobody ? kNobody : ::getgid();
        EXPECT_EQ(info.st_uid, owner);
        EXPECT_EQ(info.st_gid, group);
#endif
        EXPECT_TRUE(readFileBytes(output) == converted_) << "not converted";
        const std::vector<std::string> expected =
            c.ontoItself ? std::vector<std::string>{"doc.rtf"} : std::vector<std::string>{"doc.rtf", "out.rtf"};
        EXPECT_EQ(namesIn(documents()), expected);
        EXPECT_EQ(namesIn(temporary()), std::vector<std::string>{});
        clearDocuments();
    }
}

// Every failure after the output was begun: the user's output stays as it was, and nothing of the driver's stays.
TEST_F(Driver, AFailedRunLeavesTheOutputAsItWas) {
    enum class Failure {
        FullDisk,     // the output cannot be written whole (natively: a file size limit)
        OutputIsHeld, // the output cannot be replaced: another program holds it without sharing its deletion
        OutputIsAFolder,
        FlushFails,     // natively: the new output cannot be written through to the disk
        OutputReadOnly, // natively run by the user nobody, for whom the mode counts; on Windows the attribute
    };
    const struct {
        const char* name;
        Failure failure;
        bool ontoItself; // the output is the input; else an earlier result in a file of its own
        bool nativeOnly;
        bool windowsOnly;
    } cases[] = {
        {"a full disk, onto itself", Failure::FullDisk, true, true, false},
        {"a full disk, over an earlier result", Failure::FullDisk, false, true, false},
        {"a held output", Failure::OutputIsHeld, false, false, true},
        {"a folder in the output's place", Failure::OutputIsAFolder, false, false, false},
        {"a disk that cannot write through, onto itself", Failure::FlushFails, true, true, false},
        {"a disk that cannot write through, over an earlier result", Failure::FlushFails, false, true, false},
        {"a read-only output", Failure::OutputReadOnly, false, false, false},
        {"a read-only input, onto itself", Failure::OutputReadOnly, true, false, false},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
#ifdef _WIN32
        if (cases[row].nativeOnly)
            continue;
#else
        if (cases[row].windowsOnly)
            continue;
#endif
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const fs::path input = documents() / "doc.rtf";
        const fs::path output = cases[row].ontoItself ? input : documents() / "out.rtf";
        writeFileBytes(input, original_);
        const std::string earlier = "an earlier result";
        if (cases[row].failure == Failure::OutputIsAFolder)
            fs::create_directories(output / "inside");
        else if (!cases[row].ontoItself)
            writeFileBytes(output, earlier);
        RunSetup run = setup();
#ifdef _WIN32
        ScopedHandle held;
        if (cases[row].failure == Failure::OutputIsHeld)
            held = ScopedHandle(CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (cases[row].failure == Failure::OutputReadOnly)
            setAttributes(output, FILE_ATTRIBUTE_READONLY);
#else
        if (cases[row].failure == Failure::OutputReadOnly) {
            // The folders are the user's; the output is not writable for them.
            ASSERT_EQ(::chown(documents().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(temporary().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
            run.asNobody = true;
        }
        run.flushFails = cases[row].failure == Failure::FlushFails;
        // The sample's output is larger than its input, so a limit between the two lets the input be read whole.
        if (cases[row].failure == Failure::FullDisk)
            run.fileSizeLimitKb = unsigned(original_.size() / 1024 + 4);
#endif
        EXPECT_EQ(runDriver(input, output, run), 1);
#ifdef _WIN32
        held.close();
        if (cases[row].failure == Failure::OutputReadOnly) {
            EXPECT_EQ(attributesOf(output) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY))
                << "the read-only attribute was cleared";
            setAttributes(output, FILE_ATTRIBUTE_NORMAL);
        }
#endif
        EXPECT_TRUE(readFileBytes(input) == original_) << "the input was changed";
        if (cases[row].failure == Failure::OutputIsAFolder) {
            EXPECT_TRUE(fs::is_directory(output / "inside"));
        } else if (!cases[row].ontoItself) {
            EXPECT_TRUE(readFileBytes(output) == earlier) << "the earlier result was replaced";
        }
        const std::vector<std::string> expected = cases[row].ontoItself
                                                      ? std::vector<std::string>{"doc.rtf"}
                                                      : std::vector<std::string>{"doc.rtf", "out.rtf"};
        EXPECT_EQ(namesIn(documents()), expected);
        EXPECT_EQ(namesIn(temporary()), std::vector<std::string>{});
        clearDocuments();
    }
}

#ifdef _WIN32
// An input the hand-over's name could not be deleted beside, were it a hard link: a read-only one (a link shares the
// attribute), or one another program holds without sharing its deletion. It converts, and no second name of it stays
// in the temporary folder.
TEST_F(Driver, AnInputWhoseSecondNameCouldNotBeDeletedConverts) {
    const struct {
        const char* name;
        bool readOnly;
        bool held;
    } cases[] = {
        {"a read-only input", true, false},
        {"an input held without delete sharing", false, true},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const fs::path input = documents() / "doc.rtf";
        const fs::path output = documents() / "out.rtf";
        writeFileBytes(input, original_);
        if (cases[row].readOnly)
            setAttributes(input, FILE_ATTRIBUTE_READONLY);
        ScopedHandle held;
        if (cases[row].held)
            held = ScopedHandle(CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(runDriver(input, output, setup()), 0);
        held.close();
        if (cases[row].readOnly) {
            EXPECT_EQ(attributesOf(input) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
            setAttributes(input, FILE_ATTRIBUTE_NORMAL);
        }
        EXPECT_TRUE(readFileBytes(output) == converted_);
        EXPECT_TRUE(readFileBytes(input) == original_);
        EXPECT_EQ(namesIn(documents()), (std::vector<std::string>{"doc.rtf", "out.rtf"}));
        EXPECT_EQ(namesIn(temporary()), std::vector<std::string>{});
        clearDocuments();
    }
}
#endif

// A run ended from outside while it converts (natively SIGINT, SIGTERM, SIGHUP and even SIGKILL; on Windows a killed
// process, since Wine's consoles take no Ctrl+Break from a program) leaves the output and the input as they were and
// nothing of its own: neither the partial new output nor the hand-over. Natively the run is caught at a known point:
// its standard error is a full pipe, so that its first progress report waits (the new output begun), or its output is a
// FIFO nobody reads, so that it waits to open it (the hand-over made). While it waits, the files it made are readable
// by the user alone.
TEST_F(Driver, AnInterruptedRunLeavesNothingOfItsOwn) {
    enum class Caught {
        WritingTheOutput, // the new output begun
        HoldingTheHandOver,
    };
    enum class End {
#ifdef _WIN32
        Killed, // TerminateProcess
#else
        Interrupt = SIGINT,
        Terminate = SIGTERM,
        HangUp = SIGHUP,
        Killed = SIGKILL,
#endif
    };
    const struct {
        const char* name;
        End end;
        Caught caught;
        bool temporaryElsewhere; // the temporary folder on another file system: the hand-over is a copy
    } cases[] = {
#ifdef _WIN32
        {"killed while writing", End::Killed, Caught::WritingTheOutput, false},
#else
        {"SIGINT while writing", End::Interrupt, Caught::WritingTheOutput, false},
        {"SIGTERM while writing", End::Terminate, Caught::WritingTheOutput, false},
        {"SIGHUP while writing", End::HangUp, Caught::WritingTheOutput, false},
        {"SIGKILL while writing", End::Killed, Caught::WritingTheOutput, false},
        {"SIGTERM with a hard-linked hand-over", End::Terminate, Caught::HoldingTheHandOver, false},
        {"SIGINT with a copied hand-over", End::Interrupt, Caught::HoldingTheHandOver, true},
#endif
    };
    const std::string document = largeDocument();
    const std::string earlier = "an earlier result";
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const auto& c = cases[row];
        FolderElsewhere elsewhere(temporary());
        if (c.temporaryElsewhere && elsewhere.path().empty()) {
            std::printf("row %zu: no other file system for the temporary folder: not run\n", row);
            continue;
        }
        const fs::path usedTemporary = c.temporaryElsewhere ? elsewhere.path() : temporary();
        const fs::path input = documents() / "doc.rtf";
        fs::path output = documents() / "out.rtf";
        writeFileBytes(input, document);
        writeFileBytes(output, earlier);
#ifndef _WIN32
        // A private document and its private earlier result.
        ASSERT_EQ(::chmod(input.c_str(), 0600), 0);
        ASSERT_EQ(::chmod(output.c_str(), 0600), 0);
#endif
        RunSetup run = setup();
        run.temporary = usedTemporary;
        run.progress = true;
        Pipe progress;
        run.standardError = &progress;
#ifdef _WIN32
        Child child = startDriver(input, output, run);
        ASSERT_TRUE(child.isValid());
        progress.collect();
        // The new output is begun once its first bytes are in it.
        bool begun = false;
        for (int attempt = 0; attempt < 6000 && !begun && WaitForSingleObject(child.get(), 10) == WAIT_TIMEOUT;
             ++attempt) {
            for (const fs::directory_entry& entry : fs::directory_iterator(documents())) {
                std::error_code error;
                begun = begun || (entry.path().extension() == ".tmp" && fs::file_size(entry.path(), error) > 0);
            }
        }
        EXPECT_TRUE(begun) << "the run was not caught writing";
        EXPECT_TRUE(TerminateProcess(child.get(), 9));
        EXPECT_NE(exitCodeOf(child), 0);
        (void)progress.collected();
#else
        std::string userAlone; // what the files it made were open to, if anybody else
        if (c.caught == Caught::HoldingTheHandOver) {
            ::unlink(output.c_str());
            output = documents() / "out.fifo";
            ASSERT_EQ(::mkfifo(output.c_str(), 0644), 0);
        }
        ASSERT_TRUE(progress.fillUp());
        Child child = startDriver(input, output, run);
        ASSERT_GT(child, 0);
        bool caught = false;
        if (c.caught == Caught::WritingTheOutput) {
            caught = waitUntilChildWaitsIn(child, kWriteSyscall, STDERR_FILENO, [] { return true; });
            const std::vector<unsigned> modes = modesOfFilesOpenIn(child, documents());
            for (unsigned mode : modes) {
                EXPECT_EQ(mode, 0600u) << "the new output was open to others";
            }
            EXPECT_FALSE(modes.empty()) << "no new output open";
        } else {
            caught = waitUntilChildWaitsIn(child, kOpenatSyscall, -1, [&] { return !namesIn(usedTemporary).empty(); });
            for (const fs::directory_entry& entry : fs::directory_iterator(usedTemporary)) {
                struct stat info {};
                ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
                // A hard link is the private input's own file; a copy is the user's alone too.
                EXPECT_EQ(info.st_mode & 07777, 0600u) << "the hand-over was open to others";
            }
        }
        EXPECT_TRUE(caught) << "the run was not caught where it was to be";
        ::kill(child, int(c.end));
        EXPECT_EQ(exitCodeOf(child), -int(c.end)) << "not ended by the signal";
        progress.collect();
        (void)progress.collected();
#endif
        EXPECT_TRUE(readFileBytes(input) == document) << "the input was changed";
        if (c.caught == Caught::WritingTheOutput) {
            EXPECT_TRUE(readFileBytes(output) == earlier) << "the earlier result was replaced";
        }
        EXPECT_EQ(namesIn(documents()), sorted({"doc.rtf", output.filename().u8string()}));
        EXPECT_EQ(namesIn(usedTemporary), std::vector<std::string>{});
        clearDocuments();
    }
}

// The command line as command-line tools answer it: -h and --help print the usage on the standard output and end with
// 0; a command line that is not understood gets its reason and the usage on the standard error and ends with 2. Either
// way no file is touched.
TEST(DriverCommandLine, HelpAndMistakesAreAnswered) {
    constexpr const char* kUsageStart = "usage: veltrimConvert [options] INPUT.rtf OUTPUT.rtf";
    const struct {
        const char* name;
        std::vector<const char*> arguments; // in.rtf is the sample, out.rtf does not exist
        int exitCode;
        const char* error; // the first line on the standard error; nullptr: nothing there, the usage on the output
    } cases[] = {
        {"--help", {"--help"}, 0, nullptr},
        {"-h", {"-h"}, 0, nullptr},
        {"--help among files", {"in.rtf", "--help", "out.rtf"}, 0, nullptr},
        {"-h after an option", {"--format=eq3", "-h", "in.rtf", "out.rtf"}, 0, nullptr},
        {"an unknown option", {"--helpful", "in.rtf", "out.rtf"}, 2, "veltrimConvert: unknown option --helpful"},
        {"a switch's unknown value",
         {"--force-unicode=2", "in.rtf", "out.rtf"},
         2,
         "veltrimConvert: unknown option --force-unicode=2"},
        {"no argument", {}, 2, "veltrimConvert: give one input and one output file"},
        {"one file", {"in.rtf"}, 2, "veltrimConvert: give one input and one output file"},
        {"three files", {"in.rtf", "out.rtf", "more.rtf"}, 2, "veltrimConvert: give one input and one output file"},
    };
    const TempFolder folder;
    RunSetup setup;
    setup.folder = folder.path();
    setup.temporary = folder.path();
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const auto& c = cases[row];
        writeFileBytes(folder.file("in.rtf"), readFileBytes(kSample));
        const Printed printed = runDriverPrinting(std::vector<fs::path>(c.arguments.begin(), c.arguments.end()), setup);
        EXPECT_EQ(printed.exitCode, c.exitCode);
        const std::string& usage = c.error == nullptr ? printed.standardOutput : printed.standardError;
        EXPECT_EQ(usage.find(kUsageStart), c.error == nullptr ? 0 : usage.find('\n') + 1) << usage;
        if (c.error == nullptr) {
            EXPECT_EQ(printed.standardError, "");
        } else {
            EXPECT_EQ(printed.standardOutput, "");
            EXPECT_EQ(printed.standardError.substr(0, printed.standardError.find('\n')), c.error);
        }
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"in.rtf"}) << "a file was touched";
    }
}

// One option as the help lists it ("  NAME[=VALUES]  what it does (default D)") or as the README's option table
// shows it ("| `NAME` | `VALUE`, ... | `D` | what it does |").
struct ListedOption {
    std::vector<std::string> names; // "-h, --help": two names of one option
    std::vector<std::string> values;
    std::string defaultValue; // empty: none
};

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + separator.size();
    }
}

// The options the help lists: a line that starts with "  -" begins one, a line of spaces alone goes on with it.
std::vector<ListedOption> optionsOfHelp(const std::string& help) {
    std::vector<ListedOption> options;
    std::string description;
    for (const std::string& line : split(help, "\n")) {
        if (line.rfind("  -", 0) == 0) {
            const std::string column = line.substr(2, line.find("  ", 2) - 2);
            ListedOption option;
            for (const std::string& name : split(column, ", ")) {
                option.names.push_back(name.substr(0, name.find('=')));
                if (name.find('=') != std::string::npos)
                    option.values = split(name.substr(name.find('=') + 1), "|");
            }
            options.push_back(option);
            description = line.substr(2 + column.size());
        } else if (!options.empty() && line.rfind("    ", 0) == 0) {
            description += line;
        } else {
            continue;
        }
        const size_t mark = description.rfind("(default ");
        if (mark != std::string::npos)
            options.back().defaultValue = description.substr(mark + 9, description.find(')', mark) - mark - 9);
    }
    return options;
}

// The README's text between backquotes in one cell of a table row.
std::vector<std::string> quotedIn(const std::string& cell) {
    std::vector<std::string> quoted = split(cell, "`");
    std::vector<std::string> inside;
    for (size_t i = 1; i < quoted.size(); i += 2)
        inside.push_back(quoted[i]);
    return inside;
}

// The rows of the README's option table: those whose first cell begins with a quoted "-".
std::vector<ListedOption> optionsOfReadme(const std::string& readme) {
    std::vector<ListedOption> options;
    for (std::string line : split(readme, "\n")) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (line.rfind("| `-", 0) != 0)
            continue;
        const std::vector<std::string> cells = split(line, " | ");
        if (cells.size() < 4)
            continue;
        ListedOption option;
        option.names = quotedIn(cells[0]);
        option.values = quotedIn(cells[1]);
        const std::vector<std::string> defaultValue = quotedIn(cells[2]);
        option.defaultValue = defaultValue.empty() ? cells[2] : defaultValue[0];
        options.push_back(option);
    }
    return options;
}

// The README's option table and the help cannot drift apart: the same options, each with the same names, values and
// default.
TEST(DriverCommandLine, TheReadmeTableListsTheHelpsOptions) {
    const TempFolder folder;
    RunSetup setup;
    setup.folder = folder.path();
    setup.temporary = folder.path();
    const Printed help = runDriverPrinting({"--help"}, setup);
    ASSERT_EQ(help.exitCode, 0);
    const std::vector<ListedOption> listed = optionsOfHelp(help.standardOutput);
    const std::vector<ListedOption> shown = optionsOfReadme(readFileBytes(kReadme));
    ASSERT_GE(listed.size(), 6u) << help.standardOutput;
    EXPECT_EQ(shown.size(), listed.size()) << "the README's table has another number of options";
    for (size_t row = 0; row < listed.size(); ++row) {
        const ListedOption& option = listed[row];
        SCOPED_TRACE(std::string("option ") + std::to_string(row) + ": " + option.names[0]);
        const auto inReadme = std::find_if(shown.begin(), shown.end(),
                                           [&](const ListedOption& row) { return row.names == option.names; });
        ASSERT_NE(inReadme, shown.end()) << "not in the README's option table";
        EXPECT_EQ(inReadme->values, option.values);
        if (!option.defaultValue.empty()) {
            EXPECT_EQ(inReadme->defaultValue, option.defaultValue);
        }
    }
}
} // namespace
