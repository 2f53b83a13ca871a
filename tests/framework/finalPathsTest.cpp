// finalPathMatch under Wine against real files: a file reached by its own name, by a name in another letter case, by
// its folder's name in another letter case, by a second name (a hard link), through a symbolic link made from the
// Linux side, and a path without a folder.
#include "finalPaths.h"
#include "scopedWin.h"
#include "symbolicLinks.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;
using namespace testing_support;

// How the test names the file it opens.
enum class Named {
    OwnName,           // docs\Paper.rtf, as it was made
    OtherCase,         // docs\PAPER.RTF: the same file on Windows, the only one of that name under Wine
    FolderInOtherCase, // DOCS\Paper.rtf
    HardLink,          // docs\Second.rtf, a second name of the file
    SymbolicLink,      // docs\Link.rtf, a link to a file elsewhere
    WithoutFolder,     // compared as "Paper.rtf" alone
};

TEST(FinalPaths, TheFileIsReachedByItsOwnNameExactly) {
    const struct {
        const char* label;
        Named named;
        FinalPathMatch expected;
    } cases[] = {
        {"its own name", Named::OwnName, FinalPathMatch::Direct},
        {"its name in another letter case", Named::OtherCase, FinalPathMatch::Elsewhere},
        // The folder counts by its own final path: only the last name must be the file's.
        {"its folder's name in another letter case", Named::FolderInOtherCase, FinalPathMatch::Direct},
        // A second name is a name of its own: the final path cannot tell it.
        {"a hard link", Named::HardLink, FinalPathMatch::Direct},
        {"a symbolic link", Named::SymbolicLink, FinalPathMatch::Elsewhere},
        {"a path without a folder", Named::WithoutFolder, FinalPathMatch::Unknown},
    };
    const TempFolder folder;
    const fs::path docs = folder.path() / "docs";
    fs::create_directories(docs);
    writeFileBytes(docs / "Paper.rtf", "the paper");
    writeFileBytes(folder.path() / "elsewhere.rtf", "elsewhere");
    fs::create_hard_link(docs / "Paper.rtf", docs / "Second.rtf");
    const SymbolicLink link(folder.path() / "elsewhere.rtf", docs / "Link.rtf");
    ASSERT_TRUE(link.made()) << "the link could not be made from the Linux side";
    for (size_t row = 0; row < std::size(cases); ++row) {
        fs::path opened = docs / "Paper.rtf";
        switch (cases[row].named) {
        case Named::OwnName:
        case Named::WithoutFolder:
            break;
        case Named::OtherCase:
            opened = docs / "PAPER.RTF";
            break;
        case Named::FolderInOtherCase:
            opened = folder.path() / "DOCS" / "Paper.rtf";
            break;
        case Named::HardLink:
            opened = docs / "Second.rtf";
            break;
        case Named::SymbolicLink:
            opened = docs / "Link.rtf";
            break;
        }
        const std::wstring compared = cases[row].named == Named::WithoutFolder ? L"Paper.rtf" : opened.wstring();
        const ScopedHandle file(CreateFileW(opened.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        ASSERT_TRUE(file.isValid()) << "row " << row << ": " << cases[row].label;
        EXPECT_EQ(finalPathMatch(file.get(), compared), cases[row].expected)
            << "row " << row << ": " << cases[row].label;
    }
}

} // namespace
