// The file seam where it deletes, creates, links, opens as it is and replaces: natively and, in the Windows build,
// under Wine, where a link to a file shows as a plain file and only the final path of an open handle gives it away (a
// link that leads nowhere does not show at all). Each case names files as a conversion names its own, so that no
// name rule turns a link away first: what is tested is the handle check.
#include "platform/fileIo.h"
#include "rtf/rtfSource.h"
#include "symbolicLinks.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "scopedWin.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace testing_support;

namespace {
constexpr char kOurName[] = "0C6A1B0E-2F5D-4C1A-9E3B-7D4F8A2B6C10.rtf";
constexpr char kPrecious[] = "the user's own file";

// What stands at the name a case works on.
enum class AtName {
    Nothing,    // no file
    PlainFile,  // a file of our own
    FileLink,   // a symbolic link to the user's file elsewhere
    FolderLink, // a symbolic link to the user's folder elsewhere
    Folder,     // a folder holding the user's file
    HardLink,   // a second name of the user's file
    Dangling,   // a symbolic link to a name elsewhere that nothing has
    Fifo,       // natively: a named pipe, which a reader of the test's holds open
};

const char* atNameText(AtName at) {
    switch (at) {
    case AtName::Nothing:
        return "nothing";
    case AtName::PlainFile:
        return "a plain file";
    case AtName::FileLink:
        return "a link to a file";
    case AtName::FolderLink:
        return "a link to a folder";
    case AtName::Folder:
        return "a folder";
    case AtName::HardLink:
        return "a hard link";
    case AtName::Dangling:
        return "a link that leads nowhere";
    case AtName::Fifo:
        return "a FIFO";
    }
    return "?";
}

// One case's scene: the user's file and folder elsewhere, and what stands at our name beside them.
class Scene {
public:
    explicit Scene(AtName at) {
        fs::create_directories(elsewhere());
        writeFileBytes(usersFile(), kPrecious);
        switch (at) {
        case AtName::Nothing:
            break;
        case AtName::PlainFile:
            writeFileBytes(name(), "ours");
            break;
        case AtName::FileLink:
            link_ = std::make_unique<SymbolicLink>(usersFile(), name());
            break;
        case AtName::FolderLink:
            link_ = std::make_unique<SymbolicLink>(elsewhere(), name());
            break;
        case AtName::Folder:
            fs::create_directories(name());
            writeFileBytes(name() / "notes.txt", kPrecious);
            break;
        case AtName::HardLink:
            fs::create_hard_link(usersFile(), name());
            break;
        case AtName::Dangling:
            // Made to a file that is then removed: Wine shows no link that leads nowhere, not even to its maker.
            writeFileBytes(nowhere(), "");
            link_ = std::make_unique<SymbolicLink>(nowhere(), name());
            fs::remove(nowhere());
            break;
        case AtName::Fifo:
#ifdef _WIN32
            fifoMade_ = false;
#else
            fifoMade_ = ::mkfifo(name().c_str(), 0644) == 0 &&
                        (fifoReader_ = ::open(name().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) >= 0;
#endif
            break;
        }
    }
    ~Scene() {
#ifndef _WIN32
        if (fifoReader_ >= 0)
            ::close(fifoReader_);
#endif
        // A link that leads nowhere leads somewhere again, so that its removal can be seen to be done.
        std::error_code error;
        if (link_ != nullptr && !fs::exists(nowhere(), error) && fs::exists(elsewhere(), error))
            writeFileBytes(nowhere(), "");
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    bool made() const {
        return (link_ == nullptr || link_->made()) && fifoMade_;
    }
    fs::path name() const {
        return folder_.path() / "ours" / kOurName;
    }
    fs::path elsewhere() const {
        return folder_.path() / "elsewhere";
    }
    fs::path usersFile() const {
        return elsewhere() / "notes.txt";
    }
    fs::path nowhere() const {
        return elsewhere() / "nowhere.txt";
    }
    fs::path folder() const {
        return folder_.path() / "ours";
    }
    bool nameTaken() const {
        std::error_code error;
        return fs::symlink_status(name(), error).type() != fs::file_type::not_found || fs::exists(name(), error);
    }

private:
    TempFolder folder_;
    std::unique_ptr<SymbolicLink> link_; // goes before the folder, whose removal would walk through it
    bool madeFolder_ = fs::create_directories(folder_.path() / "ours");
    bool fifoMade_ = true; // false only for a FIFO that could not be made
    int fifoReader_ = -1;  // natively: the test's reader of a FIFO at the name, so that a writer need not wait
};

// A row of the tables of scenes below: what stands at the name, what the call is to give, and where the row runs.
struct SceneCase {
    AtName at;
    bool expected;
    On on;
};

// Runs `check` on a fresh scene for every row that runs here, the row named in every failure.
template <size_t N, typename Check> void forEachScene(const SceneCase (&cases)[N], Check check) {
    for (size_t row = 0; row < N; ++row) {
        if (!runsHere(cases[row].on))
            continue;
        SCOPED_TRACE("row " + std::to_string(row) + ": " + atNameText(cases[row].at));
        Scene scene(cases[row].at);
        ASSERT_TRUE(scene.made()) << "the link could not be made";
        check(scene, cases[row]);
    }
}

#ifndef _WIN32
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}
#endif

TEST(FileIo, DeletesOnlyAPlainFileThatTheNameLeadsToDirectly) {
    const struct {
        AtName at;
        bool deleted;
    } cases[] = {
        {AtName::PlainFile, true},   {AtName::HardLink, true}, {AtName::FileLink, false},
        {AtName::FolderLink, false}, {AtName::Folder, false},  {AtName::Nothing, false},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE("row " + std::to_string(row) + ": " + atNameText(cases[row].at));
        Scene scene(cases[row].at);
        ASSERT_TRUE(scene.made()) << "the link could not be made";
        EXPECT_EQ(deleteNativeFile(scene.name()), cases[row].deleted);
        EXPECT_EQ(scene.nameTaken(), !cases[row].deleted && cases[row].at != AtName::Nothing);
        EXPECT_EQ(readFileBytes(scene.usersFile()), kPrecious);
    }
}

// The engine deletes the file it loads through the handle it read it by: a link at the name is not followed, so
// neither its target's bytes nor the target itself are taken.
TEST(FileIo, TheEngineLoadsAndDeletesOnlyAFileOfItsName) {
    const struct {
        AtName at;
        SourceLoadStatus status;
    } cases[] = {
        {AtName::PlainFile, SourceLoadStatus::Ok},
        {AtName::HardLink, SourceLoadStatus::Ok},
        {AtName::FileLink, SourceLoadStatus::OpenFailed},
        {AtName::FolderLink, SourceLoadStatus::OpenFailed},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE("row " + std::to_string(row) + ": " + atNameText(cases[row].at));
        Scene scene(cases[row].at);
        ASSERT_TRUE(scene.made()) << "the link could not be made";
        EXPECT_EQ(loadSourceRtf(scene.name()), cases[row].status);
        EXPECT_EQ(scene.nameTaken(), cases[row].status != SourceLoadStatus::Ok);
        EXPECT_EQ(readFileBytes(scene.usersFile()), kPrecious);
    }
}

// A new file is made only where nothing has the name: not over a file, not through a link.
TEST(FileIo, ANewFileTakesNoNameThatIsTaken) {
    const struct {
        AtName at;
        bool created;
    } cases[] = {
        {AtName::Nothing, true},     {AtName::PlainFile, false}, {AtName::FileLink, false},
        {AtName::FolderLink, false}, {AtName::Folder, false},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE("row " + std::to_string(row) + ": " + atNameText(cases[row].at));
        Scene scene(cases[row].at);
        ASSERT_TRUE(scene.made()) << "the link could not be made";
        NativeFile file;
        EXPECT_EQ(file.createForWriting(scene.name(), FileCreation::NewOnly), cases[row].created);
        EXPECT_EQ(file.writeAll("new", 3), cases[row].created);
        EXPECT_TRUE(file.close());
        EXPECT_EQ(readFileBytes(scene.usersFile()), kPrecious);
        if (cases[row].at == AtName::PlainFile) {
            EXPECT_EQ(readFileBytes(scene.name()), "ours");
        }
#ifndef _WIN32
        // The new file is its maker's alone, whatever the umask would give it.
        if (cases[row].created) {
            EXPECT_EQ(modeOf(scene.name()), 0600u);
        }
#endif
    }
}

#ifdef _WIN32
// A file another program holds open without sharing its deletion (another session's conversion writing its output,
// say) is not deleted, whoever asks: the clean-up skips it, and the engine still reads it whole.
TEST(FileIo, AFileHeldWithoutDeleteSharingStays) {
    Scene scene(AtName::PlainFile);
    const ScopedHandle held(CreateFileW(scene.name().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.isValid());
    EXPECT_FALSE(deleteNativeFile(scene.name()));
    EXPECT_EQ(loadSourceRtf(scene.name()), SourceLoadStatus::Ok);
    std::string read;
    for (uint8_t byte = nextSourceByte(0); byte != 0; byte = nextSourceByte(0))
        read += char(byte);
    EXPECT_EQ(read, "ours");
    EXPECT_TRUE(scene.nameTaken());
}
#endif

// A new file is nobody's to find under its name before it is whole: natively it has none until it is published (where
// the file system makes unnamed files), and it gets one only where nothing has it; on Windows it has its name from the
// start but goes with its handle. Whatever happens, the user's file stays, and a file that was not published is gone
// with its record.
TEST(FileIo, ANewFileHasItsNameOnlyOnceItIsWhole) {
    const SceneCase cases[] = {
        // at, published, on
        {AtName::Nothing, true, On::Both},         {AtName::PlainFile, false, On::NativeOnly},
        {AtName::FileLink, false, On::NativeOnly}, {AtName::Dangling, false, On::NativeOnly},
        {AtName::Folder, false, On::NativeOnly},
    };
    forEachScene(cases, [](const Scene& scene, const SceneCase& c) {
        const bool published = c.expected;
        const std::vector<std::string> before = namesIn(scene.folder());
        {
            NewFile file;
            ASSERT_TRUE(file.create(scene.name()));
            EXPECT_TRUE(file.file().writeAll("new", 3));
            EXPECT_TRUE(file.file().flushToDisk());
#ifndef _WIN32
            EXPECT_FALSE(file.hasName()) << "a name before it is whole";
            EXPECT_EQ(namesIn(scene.folder()), before);
#endif
            EXPECT_EQ(file.publish(), published);
            if (published) {
                EXPECT_EQ(readFileBytes(scene.name()), "new");
#ifndef _WIN32
                EXPECT_EQ(modeOf(scene.name()), 0600u);
#endif
            }
        }
        // Not released: gone with the record, and nothing of the user's with it.
        EXPECT_EQ(namesIn(scene.folder()), before);
        EXPECT_EQ(readFileBytes(scene.usersFile()), kPrecious);
        if (c.at == AtName::PlainFile) {
            EXPECT_EQ(readFileBytes(scene.name()), "ours");
        }
    });
}

// A file is opened as it is only when it is a pipe or a device; a plain file, a folder or nothing, even through a
// link, is left to be replaced by a new file.
TEST(FileIo, OnlyAPipeOrADeviceIsOpenedAsItIs) {
    const SceneCase cases[] = {
        // at, opened, on
        {AtName::Nothing, false, On::Both},   {AtName::PlainFile, false, On::Both},
        {AtName::FileLink, false, On::Both},  {AtName::FolderLink, false, On::Both},
        {AtName::Folder, false, On::Both},    {AtName::Dangling, false, On::NativeOnly},
        {AtName::Fifo, true, On::NativeOnly},
    };
    forEachScene(cases, [](const Scene& scene, const SceneCase& c) {
        const bool opened = c.expected;
        const std::vector<std::string> before = namesIn(scene.folder());
        NativeFile file;
        EXPECT_EQ(file.openDeviceForWriting(scene.name()), opened);
        EXPECT_EQ(file.writeAll("as it is", 8), opened);
        EXPECT_TRUE(file.close());
        EXPECT_EQ(namesIn(scene.folder()), before);
        EXPECT_EQ(readFileBytes(scene.usersFile()), kPrecious);
    });
    // The system's null device.
    NativeFile device;
#ifdef _WIN32
    EXPECT_TRUE(device.openDeviceForWriting("NUL"));
#else
    EXPECT_TRUE(device.openDeviceForWriting("/dev/null"));
#endif
    EXPECT_TRUE(device.writeAll("nowhere", 7));
}

// What a write through a name reaches: links at its end followed, a link that leads nowhere to the name it leads to
// (natively; Wine shows none of it: no name at all); a loop of links reaches nothing.
TEST(FileIo, TheFinalNameFollowsTheLinksAtTheEnd) {
    const struct {
        AtName at;
        const char* reaches; // "ours", "users", "nowhere" or "" (no name)
        On on;
    } cases[] = {
        {AtName::Nothing, "ours", On::Both},     {AtName::PlainFile, "ours", On::Both},
        {AtName::FileLink, "users", On::Both},   {AtName::Dangling, "nowhere", On::NativeOnly},
        {AtName::Dangling, "", On::WindowsOnly},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!runsHere(cases[row].on))
            continue;
        SCOPED_TRACE("row " + std::to_string(row) + ": " + atNameText(cases[row].at));
        Scene scene(cases[row].at);
        ASSERT_TRUE(scene.made()) << "the link could not be made";
        const std::string reaches = cases[row].reaches;
        const fs::path expected = reaches == "ours"      ? scene.name()
                                  : reaches == "users"   ? scene.usersFile()
                                  : reaches == "nowhere" ? scene.nowhere()
                                                         : fs::path();
        const fs::path reached = finalNameOf(scene.name());
        std::error_code error;
        if (expected.empty()) {
            EXPECT_TRUE(reached.empty()) << reached;
        } else if (fs::exists(expected, error)) {
            EXPECT_TRUE(fs::equivalent(reached, expected, error)) << reached;
        } else {
            EXPECT_EQ(reached.filename(), expected.filename());
            EXPECT_TRUE(fs::equivalent(reached.parent_path(), expected.parent_path(), error)) << reached;
        }
        EXPECT_EQ(readFileBytes(scene.usersFile()), kPrecious);
    }
#ifndef _WIN32
    TempFolder folder;
    fs::create_symlink("loop-b", folder.file("loop-a"));
    fs::create_symlink("loop-a", folder.file("loop-b"));
    EXPECT_TRUE(finalNameOf(folder.file("loop-a")).empty());
    fs::create_symlink("loop-c", folder.file("chain")); // relative, leading on from the link's own folder
    fs::create_symlink("target.rtf", folder.file("loop-c"));
    EXPECT_EQ(finalNameOf(folder.file("chain")), folder.file("target.rtf"));
#endif
}

// A second name of an open file is made of that very file (through a link it was opened by), where its name can be
// deleted again: on Windows not for a read-only file (the link would share the attribute) nor for one another program
// holds without sharing its deletion.
TEST(FileIo, ASecondNameIsOfTheOpenFileAndCanBeDeletedAgain) {
    enum class Opened { Directly, ThroughALink, ReadOnly, HeldByAnother };
    const struct {
        const char* name;
        Opened opened;
        bool linked;
        On on;
    } cases[] = {
        {"a plain file", Opened::Directly, true, On::Both},
        {"a file opened through a link", Opened::ThroughALink, true, On::Both},
        {"a read-only file", Opened::ReadOnly, true, On::NativeOnly},
        {"a read-only file", Opened::ReadOnly, false, On::WindowsOnly},
        {"a file held without delete sharing", Opened::HeldByAnother, false, On::WindowsOnly},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!runsHere(cases[row].on))
            continue;
        SCOPED_TRACE("row " + std::to_string(row) + ": " + cases[row].name);
        Scene scene(cases[row].opened == Opened::ThroughALink ? AtName::FileLink : AtName::Nothing);
        ASSERT_TRUE(scene.made()) << "the link could not be made";
        const fs::path opened = cases[row].opened == Opened::ThroughALink ? scene.name() : scene.usersFile();
        const fs::path second = scene.folder() / "second.rtf";
#ifdef _WIN32
        if (cases[row].opened == Opened::ReadOnly) {
            ASSERT_TRUE(SetFileAttributesW(scene.usersFile().c_str(), FILE_ATTRIBUTE_READONLY));
        }
        ScopedHandle held;
        if (cases[row].opened == Opened::HeldByAnother)
            held = ScopedHandle(CreateFileW(scene.usersFile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
#else
        if (cases[row].opened == Opened::ReadOnly) {
            ASSERT_EQ(::chmod(scene.usersFile().c_str(), 0444), 0);
        }
#endif
        NativeFile file;
        ASSERT_TRUE(file.openForReading(opened));
        EXPECT_EQ(file.linkAs(second), cases[row].linked);
        EXPECT_TRUE(file.close());
        if (cases[row].linked) {
            EXPECT_EQ(readFileBytes(second), kPrecious);
            EXPECT_TRUE(fs::equivalent(second, scene.usersFile()));
            EXPECT_TRUE(deleteNativeFile(second)) << "the second name could not be deleted again";
        }
        EXPECT_FALSE(fs::exists(second));
#ifdef _WIN32
        held.close();
        SetFileAttributesW(scene.usersFile().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        EXPECT_EQ(readFileBytes(scene.usersFile()), kPrecious);
    }
}

// A new output gets the access of the file it replaces before anything is written into it: natively the permission
// bits without set-user-ID and set-group-ID, and the owner and group (as root; a user may give a group of their own);
// where there is no file, what a plain new file gets under the umask. On Windows the attributes.
TEST(FileIo, ANewFileTakesTheAccessOfTheFileItReplaces) {
    const struct {
        const char* name;
        bool exists;
        unsigned mode;       // natively
        bool ownedByNobody;  // natively
        unsigned umask;      // natively
        unsigned wantedMode; // natively
        uint32_t attributes; // on Windows
        On on;
    } cases[] = {
        {"a private file", true, 0600, false, 022, 0600, 0, On::NativeOnly},
        {"a shared file", true, 0664, false, 077, 0664, 0, On::NativeOnly},
        {"set-user-ID and set-group-ID", true, 06755, false, 022, 0755, 0, On::NativeOnly},
        {"the sticky bit", true, 01644, false, 022, 0644, 0, On::NativeOnly},
        {"another owner and group", true, 0640, true, 022, 0640, 0, On::NativeOnly},
        {"no file, umask 022", false, 0, false, 022, 0644, 0, On::NativeOnly},
        {"no file, umask 077", false, 0, false, 077, 0600, 0, On::NativeOnly},
#ifdef _WIN32
        {"a hidden file", true, 0, false, 0, 0, FILE_ATTRIBUTE_HIDDEN, On::WindowsOnly},
        {"a plain file", true, 0, false, 0, 0, 0, On::WindowsOnly},
#endif
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!runsHere(cases[row].on))
            continue;
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const auto& c = cases[row];
        TempFolder folder;
        const fs::path model = folder.file("document.rtf");
        if (c.exists)
            writeFileBytes(model, "the old document");
        NewFile file;
        ASSERT_TRUE(file.create(folder.file("document.new")));
#ifdef _WIN32
        if (c.attributes != 0) {
            ASSERT_TRUE(SetFileAttributesW(model.c_str(), c.attributes));
        }
        EXPECT_TRUE(file.file().takeAccessOf(model));
        ASSERT_TRUE(file.publish());
        const DWORD attributes = GetFileAttributesW(file.name().c_str());
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), DWORD(c.attributes));
        SetFileAttributesW(model.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
        if (c.exists) {
            ASSERT_EQ(::chmod(model.c_str(), c.mode), 0);
            if (c.ownedByNobody) {
                ASSERT_EQ(::chown(model.c_str(), 65534, 65534), 0);
            }
        }
        const mode_t saved = ::umask(c.umask);
        EXPECT_TRUE(file.file().takeAccessOf(model));
        ::umask(saved);
        ASSERT_TRUE(file.publish());
        struct stat info {};
        ASSERT_EQ(::stat(file.name().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.wantedMode);
        EXPECT_EQ(info.st_uid, c.ownedByNobody ? uid_t(65534) : ::getuid());
        EXPECT_EQ(info.st_gid, c.ownedByNobody ? gid_t(65534) : ::getgid());
#endif
    }
}

// A replacement takes the target's place whole, or leaves both as they were: a target that may not be written stays
// (natively as root every file may be written), a link in the target's place stays, a name nothing has is taken, and
// a hard-linked target's other name keeps the old document.
TEST(FileIo, AReplacementTakesTheTargetsPlaceWhole) {
    enum class Target { PlainFile, Nothing, ReadOnly, HardLinked, Dangling, NoReplacement };
    const struct {
        const char* name;
        Target target;
        ReplaceStatus status;
        On on;
    } cases[] = {
        {"a plain file", Target::PlainFile, ReplaceStatus::Ok, On::Both},
        {"nothing", Target::Nothing, ReplaceStatus::Ok, On::Both},
        {"a read-only file", Target::ReadOnly, ReplaceStatus::Refused, On::WindowsOnly},
        {"a hard-linked file", Target::HardLinked, ReplaceStatus::Ok, On::Both},
        {"a link that leads nowhere", Target::Dangling, ReplaceStatus::Refused, On::NativeOnly},
        {"nothing to put in place", Target::NoReplacement, ReplaceStatus::Refused, On::Both},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!runsHere(cases[row].on))
            continue;
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].name);
        const auto& c = cases[row];
        TempFolder folder;
        const fs::path target = folder.file("document.rtf");
        const fs::path replacement = folder.file("document.new");
        const std::string old = c.target == Target::Nothing ? "" : "the old document";
        if (c.target != Target::NoReplacement)
            writeFileBytes(replacement, "the new document");
        if (c.target != Target::Nothing && c.target != Target::Dangling)
            writeFileBytes(target, old);
        if (c.target == Target::HardLinked)
            fs::create_hard_link(target, folder.file("other.rtf"));
        std::unique_ptr<SymbolicLink> link;
        if (c.target == Target::Dangling) {
            link = std::make_unique<SymbolicLink>(folder.file("nowhere.rtf"), target);
            ASSERT_TRUE(link->made());
        }
#ifdef _WIN32
        if (c.target == Target::ReadOnly) {
            ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        }
#endif
        EXPECT_EQ(replaceNativeFile(replacement, target), c.status);
        std::error_code error;
        if (c.status == ReplaceStatus::Ok) {
            EXPECT_EQ(readFileBytes(target), "the new document");
            EXPECT_FALSE(fs::exists(replacement));
        } else if (c.target == Target::Dangling) {
            EXPECT_TRUE(fs::is_symlink(target, error)) << "the link was replaced";
            EXPECT_EQ(readFileBytes(replacement), "the new document");
        } else if (c.target != Target::NoReplacement) {
            EXPECT_EQ(readFileBytes(target), old);
            EXPECT_EQ(readFileBytes(replacement), "the new document");
        }
        if (c.target == Target::HardLinked) {
            EXPECT_EQ(readFileBytes(folder.file("other.rtf")), old);
        }
#ifdef _WIN32
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    }
}

TEST(FileIo, RandomBytesDiffer) {
    unsigned char first[16] = {};
    unsigned char second[16] = {};
    ASSERT_TRUE(fillWithSystemRandom(first, sizeof first));
    ASSERT_TRUE(fillWithSystemRandom(second, sizeof second));
    EXPECT_NE(std::string(first, first + 16), std::string(second, second + 16));
}
} // namespace
