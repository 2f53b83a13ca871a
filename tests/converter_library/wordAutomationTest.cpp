// saveAsWithWord under Wine against the Word stand-in (standins/wordStandIn.cpp), which the test registers as
// "Word.Application" in the prefix's machine-wide classes while it runs: the result of every step with the calls the
// stand-in logged, their argument types and order (named ones with their names), the file format by extension, the
// clean-up after each failure, a hung Word ended after the call limit, and no stand-in process left behind; every
// document carries an AutoOpen macro that never runs, and none leaves an owner file or waits on a dialog. Then
// isDocumentUsable and makeTempBaseName. Windows only.
#include "wordAutomation.h"
#include "registryValues.h"
#include "scopedWin.h"
#include "suiteRegistry.h"
#include "testFiles.h"
#include "wordStandIn.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <chrono>
#include <cwctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace testing_support;

constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\Word.Application";
const std::wstring kClassKey = std::wstring(L"Software\\Classes\\CLSID\\") + word_stand_in::kClassText;
// The watch's limit in these tests: well below the stand-in's own lifetime, so a hang it did not end shows.
constexpr uint32_t kTestCallLimitMs = 2000;
constexpr auto kHungCallBound = std::chrono::seconds(15);
// Starting and ending a program under Wine can take seconds on a loaded machine.
constexpr auto kProcessLimit = std::chrono::seconds(20);

fs::path testProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

int standInProcessCount() {
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.isValid())
        return -1;
    int count = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    // `Process32FirstW` starts the walk and `Process32NextW` continues it; either returns FALSE
    // once no entry is left. `entry.dwSize` must be set before the first call.
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        const std::wstring name = fs::path(entry.szExeFile).filename().wstring();
        if (_wcsicmp(name.c_str(), word_stand_in::kProgramName) == 0)
            ++count;
    }
    return count;
}

bool waitUntilNoStandIn() {
    const auto deadline = std::chrono::steady_clock::now() + kProcessLimit;
    while (standInProcessCount() != 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Creates the key under `HKEY_LOCAL_MACHINE` if needed and writes `value` with a null value name.
// The ASSERTs only return from this helper, so every caller wraps it in `ASSERT_NO_FATAL_FAILURE`
// to stop the row as well.
void writeDefaultValue(const std::wstring& keyPath, const std::wstring& value) {
    ScopedRegKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_TRUE(writeRegString(value, key, nullptr, KeyClosePolicy::KeepOpen));
}

// What the stand-in logs for one token of the table: an automation call (its name lookup, then its invoke), or the
// release of an object's last reference ("-object").
struct LoggedCall {
    const char* first;  // the name lookup, or the release
    const char* invoke; // null: the name was not known, so nothing was invoked; or a release
};
// Maps each token of a row's `calls` column to the lines it adds to the expected log. A plain name
// adds its lookup and its invoke. "?Name" adds only a lookup that ends in "unknown". "-object"
// adds only a release. "SaveAs:6" and "SaveAs:16" differ only in the format number given to
// `SaveAs`. The `{document}` and `{target}` marks are filled in by the test loop, and `{password}`
// stands for whatever `passwordHidden` replaced on the logged side.
const std::map<std::string, LoggedCall> kCalls = {
    {"Visible",
     {"names app Visible count=1 lcid=0400 iid=null",
      "invoke app.Visible flags=4 lcid=0400 iid=null named=-3 args=I2:0"}},
    {"DisplayAlerts",
     {"names app DisplayAlerts count=1 lcid=0400 iid=null",
      "invoke app.DisplayAlerts flags=4 lcid=0400 iid=null named=-3 args=I4:0"}},
    {"Documents",
     {"names app Documents count=1 lcid=0400 iid=null",
      "invoke app.Documents flags=2 lcid=0400 iid=null named= args="}},
    {"AutomationSecurity",
     {"names app AutomationSecurity count=1 lcid=0400 iid=null",
      "invoke app.AutomationSecurity flags=4 lcid=0400 iid=null named=-3 args=I4:3"}},
    // The stand-in's ids are the parameters' positions in Word's order with OpenConflictDocument.
    {"Open",
     {"names documents Open,ConfirmConversions,ReadOnly,AddToRecentFiles,PasswordDocument,NoEncodingDialog count=6 "
      "lcid=0400 iid=null",
      "invoke documents.Open flags=1 lcid=0400 iid=null named=1,2,3,4,15 args=ConfirmConversions=BOOL:0|"
      "ReadOnly=BOOL:-1|AddToRecentFiles=BOOL:0|PasswordDocument=BSTR:{password}|NoEncodingDialog=BOOL:-1|"
      "BSTR:{document}"}},
    {"SaveAs:6",
     {"names document SaveAs,AddToRecentFiles count=2 lcid=0400 iid=null",
      "invoke document.SaveAs flags=1 lcid=0400 iid=null named=4 args=AddToRecentFiles=BOOL:0|I4:6|BSTR:{target}"}},
    {"SaveAs:16",
     {"names document SaveAs,AddToRecentFiles count=2 lcid=0400 iid=null",
      "invoke document.SaveAs flags=1 lcid=0400 iid=null named=4 args=AddToRecentFiles=BOOL:0|I4:16|BSTR:{target}"}},
    {"Close",
     {"names document Close count=1 lcid=0400 iid=null",
      "invoke document.Close flags=1 lcid=0400 iid=null named= args=I4:0"}},
    {"Quit", {"names app Quit count=1 lcid=0400 iid=null", "invoke app.Quit flags=1 lcid=0400 iid=null named= args="}},
    {"?Visible", {"names app Visible count=1 lcid=0400 iid=null unknown", nullptr}},
    {"?AutomationSecurity", {"names app AutomationSecurity count=1 lcid=0400 iid=null unknown", nullptr}},
    {"?Open",
     {"names documents Open,ConfirmConversions,ReadOnly,AddToRecentFiles,PasswordDocument,NoEncodingDialog count=6 "
      "lcid=0400 iid=null unknown",
      nullptr}},
    {"?SaveAs", {"names document SaveAs,AddToRecentFiles count=2 lcid=0400 iid=null unknown", nullptr}},
    {"?Close", {"names document Close count=1 lcid=0400 iid=null unknown", nullptr}},
    {"?Quit", {"names app Quit count=1 lcid=0400 iid=null unknown", nullptr}},
    {"-app", {"released app", nullptr}},
    {"-documents", {"released documents", nullptr}},
    {"-document", {"released document", nullptr}},
};

// Replaces every occurrence of `mark` in `text` with `value`. The next search starts after the
// inserted value, so a value that itself contains the mark cannot make the loop run forever. For
// example, marking "{document}" in "a {document} b" with "C:/x" gives "a C:/x b".
std::string replaced(std::string text, const std::string& mark, const std::string& value) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

// A logged line with the password given to Open as "{password}", when one was given: any text but the empty one does.
std::string passwordHidden(std::string line) {
    const std::string given = "PasswordDocument=BSTR:";
    const size_t from = line.find(given);
    if (from == std::string::npos)
        return line;
    const size_t value = from + given.size();
    // When the password is the last argument and no '|' follows it, `find` returns npos, so the
    // end is clamped to the line's length.
    const size_t end = std::min(line.find('|', value), line.size());
    // An empty password is left empty, so it does not become "{password}" and the row's comparison
    // then fails. For example, "PasswordDocument=BSTR:abc|NoEncodingDialog=BOOL:-1" becomes
    // "PasswordDocument=BSTR:{password}|NoEncodingDialog=BOOL:-1".
    if (end > value)
        line.replace(value, end - value, "{password}");
    return line;
}

// What a row's document is. Every one that exists also carries an AutoOpen macro (which must never run).
enum class Document {
    Missing,    // no file at all
    Plain,      // a document Word opens without a question
    Encrypted,  // a password to open, which nobody gives
    Conversion, // a file Word converts and would ask about (.htm, .xml, .pdf)
    Encoding,   // a text whose encoding Word would ask for
};

const char* markOf(Document document) {
    switch (document) {
    case Document::Missing:
    case Document::Plain:
        return "";
    case Document::Encrypted:
        return word_stand_in::kEncryptedMark;
    case Document::Conversion:
        return word_stand_in::kConversionMark;
    case Document::Encoding:
        return word_stand_in::kEncodingMark;
    }
    return "";
}

// The row's document: RTF with the stand-in's marks.
std::string documentBytes(Document document, const fs::path& macroFile) {
    return "{\\rtf1 stand-in document \\'e9" +
           word_stand_in::markedGroup(markOf(document), narrowText(macroFile.generic_wstring())) + "}\r\n";
}

// How the class is registered for a row.
enum class Registration {
    None,           // no "Word.Application" at all
    ClassOnly,      // the ProgID and its class, but no LocalServer32
    MissingProgram, // LocalServer32 names a program that does not exist
    StandIn,        // LocalServer32 names the stand-in with the row's switches
};

// Fixture for the Word rows. It enters a COM apartment, owns a temporary folder, and registers the
// class in the machine-wide keys only when no other Word class is registered there.
class WordAutomation : public ::testing::Test {
protected:
    // gtest still runs `TearDown` after a skip or a failed assertion in `SetUp`. So `ownsKeys_` is
    // set only after the skip check, which keeps a real Word registration from being deleted.
    void SetUp() override {
        ASSERT_TRUE(apartment_.entered());
        if (otherWordClassRegistered(word_stand_in::kClassText))
            GTEST_SKIP() << "a Word class is registered here; the test leaves it alone";
        ownsKeys_ = true;
        ASSERT_TRUE(waitUntilNoStandIn()) << "a stand-in of an earlier run is still up";
        setWordCallLimit(kTestCallLimitMs);
    }

    void TearDown() override {
        setWordCallLimit(0);
        if (ownsKeys_)
            removeRegistration();
    }

    // Deletes both trees that `registerClass` writes. Results are ignored, so keys that are
    // already absent are not an error.
    static void removeRegistration() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProgIdKey);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKey.c_str());
    }

    // Writes one row's registration from scratch. Earlier keys are removed first, so a row never
    // sees the server key of the row before it.
    void registerClass(Registration registration, const std::wstring& switches, const fs::path& log) {
        removeRegistration();
        if (registration == Registration::None)
            return;
        // ClassOnly stops after these two keys, because neither branch below matches it, which
        // leaves the class without a LocalServer32.
        ASSERT_NO_FATAL_FAILURE(writeDefaultValue(std::wstring(kProgIdKey) + L"\\CLSID", word_stand_in::kClassText));
        ASSERT_NO_FATAL_FAILURE(writeDefaultValue(kClassKey, L"Word stand-in"));
        const std::wstring serverKey = kClassKey + L"\\LocalServer32";
        if (registration == Registration::MissingProgram) {
            // The folder "No Such Folder" is never created, so the registered program cannot be
            // started.
            const fs::path missing = folder_.path() / "No Such Folder" / word_stand_in::kProgramName;
            ASSERT_NO_FATAL_FAILURE(writeDefaultValue(serverKey, L"\"" + missing.wstring() + L"\" /Automation"));
        } else if (registration == Registration::StandIn) {
            const fs::path program = testProgramFolder() / word_stand_in::kProgramName;
            // The command line is the quoted program path, then the quoted "--log=" switch, then
            // the row's own switches. An example is `"C:\t\prog.exe" "--log=C:\f\word0.log"
            // --fail=Open`.
            ASSERT_NO_FATAL_FAILURE(writeDefaultValue(serverKey, L"\"" + program.wstring() + L"\" \"--log=" +
                                                                     log.wstring() + L"\" " + switches));
        }
    }

    ScopedComApartment apartment_;
    TempFolder folder_;
    // Set only by `SetUp` once it has decided the keys are this test's to write and delete.
    bool ownsKeys_ = false;
};

TEST_F(WordAutomation, EveryStepWithTheCallsWordSaw) {
    const struct {
        const char* name;
        Registration registration;
        const wchar_t* switches; // the stand-in's, beside --log
        const char* target;      // file name in the test's folder
        Document document;
        WordStepResult expected;
        const char* calls; // tokens of kCalls in log order, separated by blanks
        const char* exit;  // the stand-in's last line; "" when it was ended, null when never started
    } cases[] = {
        // clang-format off
        {"saved as RTF", Registration::StandIn, L"", "out.rtf", Document::Plain, WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close -document -documents Quit -app",
         "exit quit"},
        {"upper-case .RTF is the default format", Registration::StandIn, L"", "OUT.RTF", Document::Plain,
         WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:16 Close -document -documents Quit -app",
         "exit quit"},
        {"saved as .docx", Registration::StandIn, L"", "out_converted.docx", Document::Plain, WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:16 Close -document -documents Quit -app",
         "exit quit"},
        {".rtf inside the name only", Registration::StandIn, L"", "out.rtf.docx", Document::Plain, WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:16 Close -document -documents Quit -app",
         "exit quit"},
        {"Word not installed", Registration::None, L"", "out.rtf", Document::Plain, WordStepResult::ClassLookup,
         "", nullptr},
        {"class without a server", Registration::ClassOnly, L"", "out.rtf", Document::Plain,
         WordStepResult::ApplicationStart,
         "", nullptr},
        {"server program missing", Registration::MissingProgram, L"", "out.rtf", Document::Plain,
         WordStepResult::ApplicationStart,
         "", nullptr},
        {"Visible fails", Registration::StandIn, L"--fail=Visible", "out.rtf", Document::Plain, WordStepResult::Visible,
         "Visible Quit -app", "exit quit"},
        {"Visible unknown", Registration::StandIn, L"--unknown=Visible", "out.rtf", Document::Plain,
         WordStepResult::Visible,
         "?Visible Quit -app", "exit quit"},
        {"DisplayAlerts fails", Registration::StandIn, L"--fail=DisplayAlerts", "out.rtf", Document::Plain,
         WordStepResult::DisplayAlerts,
         "Visible DisplayAlerts Quit -app", "exit quit"},
        {"Documents fails", Registration::StandIn, L"--fail=Documents", "out.rtf", Document::Plain,
         WordStepResult::Documents,
         "Visible DisplayAlerts Documents Quit -app", "exit quit"},
        {"macros kept on (AutomationSecurity fails): no Open", Registration::StandIn, L"--fail=AutomationSecurity",
         "out.rtf", Document::Plain, WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity -documents Quit -app", "exit quit"},
        {"AutomationSecurity unknown: no Open", Registration::StandIn, L"--unknown=AutomationSecurity", "out.rtf",
         Document::Plain, WordStepResult::Open,
         "Visible DisplayAlerts Documents ?AutomationSecurity -documents Quit -app", "exit quit"},
        {"Open fails: no Close", Registration::StandIn, L"--fail=Open", "out.rtf", Document::Plain,
         WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity Open -documents Quit -app", "exit quit"},
        {"Documents gives no object", Registration::StandIn, L"--empty=Documents", "out.rtf", Document::Plain,
         WordStepResult::Documents,
         "Visible DisplayAlerts Documents Quit -app", "exit quit"},
        {"Open gives no document: no Close", Registration::StandIn, L"--empty=Open", "out.rtf", Document::Plain,
         WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity Open -documents Quit -app", "exit quit"},
        {"document missing", Registration::StandIn, L"", "out.rtf", Document::Missing, WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity Open -documents Quit -app", "exit quit"},
        {"Open unknown", Registration::StandIn, L"--unknown=Open", "out.rtf", Document::Plain, WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity ?Open -documents Quit -app", "exit quit"},
        {"an argument of Open unknown (an older Word): no Open", Registration::StandIn, L"--unknown=NoEncodingDialog",
         "out.rtf", Document::Plain, WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity ?Open -documents Quit -app", "exit quit"},
        {"encrypted: fails at once", Registration::StandIn, L"", "out.rtf", Document::Encrypted, WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity Open -documents Quit -app", "exit quit"},
        {"a file Word converts: no question", Registration::StandIn, L"", "out.rtf", Document::Conversion,
         WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close -document -documents Quit -app",
         "exit quit"},
        {"a text of unknown encoding: no question", Registration::StandIn, L"", "out.rtf", Document::Encoding,
         WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close -document -documents Quit -app",
         "exit quit"},
        {"SaveAs fails: closed unsaved", Registration::StandIn, L"--fail=SaveAs", "out.rtf", Document::Plain,
         WordStepResult::SaveAs,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close -document -documents Quit -app",
         "exit quit"},
        {"SaveAs unknown", Registration::StandIn, L"--unknown=SaveAs", "out.docx", Document::Plain,
         WordStepResult::SaveAs,
         "Visible DisplayAlerts Documents AutomationSecurity Open ?SaveAs Close -document -documents Quit -app",
         "exit quit"},
        {"Close fails: ignored", Registration::StandIn, L"--fail=Close", "out.rtf", Document::Plain, WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close -document -documents Quit -app",
         "exit quit"},
        {"Close unknown: skipped", Registration::StandIn, L"--unknown=Close", "out.rtf", Document::Plain,
         WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 ?Close -document -documents Quit -app",
         "exit quit"},
        {"Quit fails: ignored", Registration::StandIn, L"--fail=Quit", "out.rtf", Document::Plain, WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close -document -documents Quit -app",
         "exit released"},
        {"Quit unknown: skipped", Registration::StandIn, L"--unknown=Quit", "out.rtf", Document::Plain,
         WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close -document -documents ?Quit -app",
         "exit released"},
        {"Visible hangs: Word ended", Registration::StandIn, L"--hang=Visible", "out.rtf", Document::Plain,
         WordStepResult::Visible,
         "Visible", ""},
        {"Open hangs: Word ended", Registration::StandIn, L"--hang=Open", "out.rtf", Document::Plain,
         WordStepResult::Open,
         "Visible DisplayAlerts Documents AutomationSecurity Open", ""},
        {"SaveAs hangs: Word ended", Registration::StandIn, L"--hang=SaveAs", "out.docx", Document::Plain,
         WordStepResult::SaveAs,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:16", ""},
        {"Close hangs: saved, Word ended", Registration::StandIn, L"--hang=Close", "out.rtf", Document::Plain,
         WordStepResult::Ok,
         "Visible DisplayAlerts Documents AutomationSecurity Open SaveAs:6 Close", ""},
        // clang-format on
    };
    // Every file name carries the row number, so no row can read a log, document or target left by
    // another row.
    for (size_t row = 0; row < std::size(cases); ++row) {
        const auto& entry = cases[row];
        const std::string label = "row " + std::to_string(row) + " " + entry.name;
        const fs::path log = folder_.file("word" + std::to_string(row) + ".log");
        // The document is named .docx even though it holds RTF. Only the target's extension takes
        // part in choosing the save format.
        const fs::path document = folder_.file("document" + std::to_string(row) + ".docx");
        // The row number is a prefix of the target's name, so the extension stays as the row gives
        // it; row 2 saves to "2out_converted.docx".
        const fs::path target = folder_.file(std::to_string(row) + entry.target);
        const fs::path macroRuns = folder_.file("macro" + std::to_string(row) + ".log");
        // The bytes are built for a Missing row too, but that row writes no file.
        const std::string bytes = documentBytes(entry.document, macroRuns);
        if (entry.document != Document::Missing)
            writeFileBytes(document, bytes);
        ASSERT_NO_FATAL_FAILURE(registerClass(entry.registration, entry.switches, log)) << label;

        const auto start = std::chrono::steady_clock::now();
        const WordStepResult result = saveAsWithWord(document.wstring(), target.wstring());
        const auto took = std::chrono::steady_clock::now() - start;

        // Both results are compared as int, so the message shows the numbers of the enumeration
        // values.
        EXPECT_EQ(int(result), int(entry.expected)) << label;
        EXPECT_LT(took, kHungCallBound) << label;
        EXPECT_TRUE(waitUntilNoStandIn()) << label << ": a stand-in process is left";
        // Saved: the document's bytes, whatever the format; otherwise nothing was written.
        if (entry.expected == WordStepResult::Ok)
            EXPECT_EQ(readFileBytes(target), bytes) << label;
        else
            EXPECT_FALSE(fs::exists(target)) << label;
        // Whatever happened, the document's macro did not run, and the document was only read: unchanged, and no
        // owner file beside it, not even from a Word that was ended.
        EXPECT_FALSE(fs::exists(macroRuns)) << label << ": the document's macro ran";
        if (entry.document != Document::Missing) {
            EXPECT_EQ(readFileBytes(document), bytes) << label;
        }
        // Any name in the folder that starts with "~$" fails the row.
        EXPECT_EQ(namesIn(folder_.path(), "~$"), std::vector<std::string>{}) << label; // Word's owner files

        if (entry.exit == nullptr) {
            EXPECT_FALSE(fs::exists(log)) << label << ": Word was started";
            continue;
        }
        std::vector<std::string> expected = {"started"};
        std::istringstream tokens(entry.calls);
        for (std::string token; tokens >> token;) {
            const LoggedCall& call = kCalls.at(token);
            expected.push_back(call.first);
            if (call.invoke != nullptr) {
                expected.push_back(replaced(replaced(call.invoke, "{document}", narrowText(document.wstring())),
                                            "{target}", narrowText(target.wstring())));
            }
        }
        if (*entry.exit != '\0')
            expected.push_back(entry.exit);
        // Passwords are hidden in the logged lines before the compare, because the expected Open
        // line holds only the `{password}` mark.
        std::vector<std::string> logged = fileLines(log);
        for (std::string& line : logged)
            line = passwordHidden(line);
        EXPECT_EQ(logged, expected) << label;
    }
}

// Checks `isDocumentUsable` against files in each state that matters: ordinary, held by another
// handle, missing, a folder, read-only, and an empty path. It also checks that looking at a file
// leaves its bytes unchanged.
TEST(DocumentFiles, IsDocumentUsable) {
    TempFolder folder;
    const fs::path ordinary = folder.file("ordinary.docx");
    const fs::path readOnly = folder.file("readOnly.docx");
    const fs::path held = folder.file("held.docx");
    const fs::path heldShared = folder.file("heldShared.docx");
    // A folder whose name ends in .docx, so only its being a folder can make it unusable.
    const fs::path subFolder = folder.path() / "folder.docx";
    for (const fs::path& file : {ordinary, readOnly, held, heldShared})
        writeFileBytes(file, "document");
    fs::create_directories(subFolder);
    // `SetFileAttributesW` returns nonzero on success, and the attribute stays set until the end
    // of the test.
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    // Held as Word holds an open document: shared for reading only. Held with full sharing: no obstacle.
    ScopedHandle holding(CreateFileW(held.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Both handles stay open through every case below and are closed when the ScopedHandles go out
    // of scope at the end of the test.
    ASSERT_TRUE(holding.isValid());
    ScopedHandle sharing(CreateFileW(heldShared.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(sharing.isValid());

    const struct {
        const char* name;
        std::wstring path;
        bool usable;
    } cases[] = {
        {"ordinary file", ordinary.wstring(), true},
        {"held with full sharing", heldShared.wstring(), true},
        {"missing file", folder.file("missing.docx").wstring(), false},
        {"missing folder", (folder.path() / "none" / "x.docx").wstring(), false},
        {"folder", subFolder.wstring(), false},
        {"read-only file", readOnly.wstring(), false},
        {"held without write sharing", held.wstring(), false},
        {"empty path", L"", false},
    };
    // Each row's name and index are printed on a mismatch.
    for (size_t row = 0; row < std::size(cases); ++row)
        EXPECT_EQ(isDocumentUsable(cases[row].path), cases[row].usable) << "row " << row << " " << cases[row].name;
    EXPECT_EQ(readFileBytes(ordinary), "document");              // looking changes nothing
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL); // so that the folder can go
}

// Checks that `makeTempBaseName` gives 36 characters in the 8-4-4-4-12 layout, with hyphens at
// offsets 8, 13, 18 and 23 and only upper-case hex digits elsewhere. It also checks that two calls
// give different names.
TEST(DocumentFiles, TempBaseNameIsAnUpperCaseGuid) {
    std::set<std::wstring> seen;
    for (int call = 0; call < 2; ++call) {
        const std::wstring name = makeTempBaseName();
        // ASSERT here ends the test on a wrong length, so the index loop below never reads past a
        // short name.
        ASSERT_EQ(name.size(), 36u) << "call " << call;
        for (size_t at = 0; at < name.size(); ++at) {
            const wchar_t unit = name[at];
            if (at == 8 || at == 13 || at == 18 || at == 23)
                EXPECT_EQ(unit, L'-') << "call " << call << " at " << at;
            else
                EXPECT_TRUE((unit >= L'0' && unit <= L'9') || (unit >= L'A' && unit <= L'F'))
                    << "call " << call << " at " << at << ": " << narrowText(name);
        }
        seen.insert(name);
    }
    // The set holds one name when both calls returned the same text.
    EXPECT_EQ(seen.size(), 2u) << "two calls gave the same name";
}
} // namespace
