// Test helpers: files in a per-test folder, and engine jobs over in-memory documents.
#include "testFiles.h"

#include "mtef/hexText.h"
#include "rtf/rtfOutput.h"
#include "rtf/rtfPass.h"
#include "rtf/rtfSource.h"
#include "rtf/statusLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {
namespace {
// Shared by every TempFolder so two folders made within one clock tick still get different names;
// atomic so folders made on different threads cannot take the same number.
std::atomic<int> gFolderCounter{0};
// Points at the running job's status list only while runEngineJob runs the engine, and is null
// otherwise, so status lines from other jobs are dropped.
std::vector<std::wstring>* gStatusSink = nullptr; // the test thread only

// The hook given to setStatusLineHook: each text is copied, so the engine's buffer need not
// outlive the call.
void recordStatus(const wchar_t* text) {
    if (gStatusSink)
        gStatusSink->emplace_back(text);
}
} // namespace

// The name joins a steady-clock stamp and the counter, for example "veltrim-test-123456-0" and
// then "veltrim-test-123456-1" for the next folder in the same tick.
TempFolder::TempFolder() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ =
        fs::temp_directory_path() / ("veltrim-test-" + std::to_string(stamp) + "-" + std::to_string(gFolderCounter++));
    fs::create_directories(path_);
}

// The error_code overload keeps the destructor from throwing; anything that cannot be removed
// stays behind without a report.
TempFolder::~TempFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
}

// With an empty prefix the compare matches every name, and a name shorter than the prefix never
// matches; the sort makes results comparable to expected lists whatever order the folder gives.
std::vector<std::string> namesIn(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().u8string();
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool runsHere(On on) {
#ifdef _WIN32
    return on != On::NativeOnly;
#else
    return on != On::WindowsOnly;
#endif
}

void writeFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
    // failed write.
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as empty, the same as an empty file.
std::string readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> fileLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(readFileBytes(path));
    // A CR before each LF is dropped so CRLF and LF files give the same lines, and a last line
    // without a line end still counts: "a\r\nb" gives {"a", "b"}.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string narrowText(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

std::string zeroed(std::string text) {
    for (char& c : text) {
        if (c == '@')
            c = '\0';
    }
    return text;
}

std::string withoutLineBreaks(const std::string& text) {
    std::string joined;
    for (char c : text) {
        if (c != '\r' && c != '\n')
            joined += c;
    }
    return joined;
}

std::string hexOf(const std::string& bytes) {
    std::string hex;
    appendHexText(hex, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return hex;
}

std::string hexOfBytes(const std::vector<uint8_t>& bytes) {
    std::string hex;
    appendHexText(hex, bytes.data(), bytes.size());
    return hex;
}

fs::path testDataPath(const std::string& name) {
#ifdef _WIN32
    // Under Wine the build's Unix path is reached through drive Z:.
    return fs::path("Z:" VELTRIM_TEST_DATA) / name;
#else
    return fs::path(VELTRIM_TEST_DATA) / name;
#endif
}

void loadSourceText(const std::string& bytes) {
    // The folder is made on the first call and shared by every later one, each of which rewrites
    // the same file name.
    static TempFolder folder;
    const fs::path path = folder.file("source.rtf");
    writeFileBytes(path, bytes);
    ASSERT_EQ(loadSourceRtf(path), SourceLoadStatus::Ok);
}

EngineJob runEngineJob(const std::string& document, const ConversionOptions& options) {
    // The folder, and with it both files, goes when the job returns, after the output has been
    // read.
    TempFolder folder;
    EngineJob job;
    writeFileBytes(folder.file("in.rtf"), document);
    EXPECT_TRUE(openOutputRtfFile(folder.file("out.rtf")));
    setConversionOptions(options);
    gStatusSink = &job.status;
    setStatusLineHook(recordStatus);
    const RtfJobResult result = runRtfJob(folder.file("in.rtf"));
    EXPECT_EQ(result.load, SourceLoadStatus::Ok);
    job.jobStatus = result.status;
    job.offset = result.offset;
    // The hook and sink are cleared before the output is closed, so neither is left pointing at
    // the local job once the function returns.
    setStatusLineHook(nullptr);
    gStatusSink = nullptr;
    EXPECT_TRUE(closeOutputRtfFile());
    // The output is read only after closeOutputRtfFile, when the engine has finished writing it.
    job.output = readFileBytes(folder.file("out.rtf"));
    job.converted = convertedEquationCount();
    return job;
}

ConversionOptions equationEditor3Options() {
    ConversionOptions options;
    options.eqVersion = EquationFormat::EquationEditor3;
    return options;
}

} // namespace testing_support
