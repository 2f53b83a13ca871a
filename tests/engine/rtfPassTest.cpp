// The RTF rewriting pass: copying, control word rewrites, \bin, the font table notes, \oleclsid, object
// recognition and replacement (with the stand-in converter of standins/fakeConverter.cpp), progress and robustness.
#include "rtf/rtfPass.h"
#include "mtef/documentFonts.h"
#include "objects/equationObjectKind.h"
#include "ole1Objects.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace testing_support;

namespace {

// The hex text of an OLE1 embedded object of a class, around native data given as hex (an odd digit at the end is
// not counted in its size).
std::string ole1Hex(const std::string& className, const std::string& nativeHex) {
    return hexOf(testing_support::ole1Header(className, uint32_t(nativeHex.size() / 2))) + nativeHex;
}

// An object group as Word writes it, with its result picture.
std::string objectGroup(const std::string& objdata) {
    // The class name in the group is always Equation.DSMT4 whatever class the objdata holds, and
    // the result picture "0102" lets the cases below check whether the result group is kept or
    // dropped.
    return "{\\object\\objemb{\\*\\objclass Equation.DSMT4}{\\*\\objdata " + objdata + "}{\\result {\\pict 0102}}}";
}

// Native data shared by most cases; the expected outputs below show its first eight digits after a
// number and a colon, for example "5:c0ffee00".
const std::string kNative = "c0ffee0011223344";

// One row of the recognition table: hex is the objdata text, officeMath the target format passed
// to recogniseEquationObject, and kind and data the expected recognition; every ObjectNotEquation
// row expects empty data.
struct RecognitionCase {
    const char* name;
    std::string hex;
    bool officeMath;
    EquationObjectKind kind;
    std::string data;
};

TEST(EquationObjectRecognition, ClassNames) {
    // For bare objects the expected data starts at hex digit 10 and runs to the end of the native
    // data its header sizes; it is cut there when bytes follow, and it stops at the text's end
    // when the header claims more than is present.
    const std::string bare = ole1Hex("Equation", kNative);
    // A bare object whose header gives another native size than the data it holds.
    const auto sizedBare = [](uint32_t size) { return hexOf(testing_support::ole1Header("Equation", size)) + kNative; };
    // A class name longer than "Msxml2.SAXXMLReader" is still read as storage, while the row that
    // cuts that name at 62 digits and pads it with forty '4' digits is not recognised.
    const std::string msxml = ole1Hex("Msxml2.SAXXMLReader.6.0", kNative);
    // An object of a linked object's kind: a topic name "T" between the class name and the native data.
    const auto withTopic = [](const std::string& className) {
        // The header is built for the real native size first, so only the topic field changes
        // below.
        std::string header = testing_support::ole1Header(className, uint32_t(kNative.size() / 2));
        // The four bytes twelve from the header's end become a count of 1 and the byte "T", five
        // bytes where there were four, so the header grows by one and every later field moves one
        // byte on.
        header.replace(header.size() - 12, 4, std::string("\x01\0\0\0T", 5));
        return hexOf(header) + kNative;
    };
    // Appended in the "ends with its native data" rows; each kind's expected data leaves it out.
    const std::string trailing = "0841726961"; // anything after the native data: a presentation, or crafted bytes
    // In the upper-case row, digits 24 to 53 are swapped for an upper-case run and the object is
    // rejected, so recognition does not accept upper-case digits there. A DSMT4 object with no
    // native data is rejected, yet one odd digit after it makes it storage with empty data, since
    // that digit is not counted as a byte.
    const RecognitionCase cases[] = {
        {"DSMT4", ole1Hex("Equation.DSMT4", kNative), true, ObjectStorage, kNative},
        {"DSMT4 for Equation Editor 3.x", ole1Hex("Equation.DSMT4", kNative), false, ObjectStorage, kNative},
        {"bare MTEF starts 56 after the data", bare, true, ObjectBareMtef, bare.substr(10)},
        {"Equation.3", ole1Hex("Equation.3", kNative), true, ObjectEquation3, kNative},
        {"Equation.2", ole1Hex("Equation.2", kNative), true, ObjectEquation3, kNative},
        {"Equation.3 only for Office Math", ole1Hex("Equation.3", kNative), false, ObjectNotEquation, ""},
        {"Msxml2 with a longer name", msxml, true, ObjectStorage, kNative},
        {"Msxml2 name running to the end", ole1Hex("Msxml2.SAXXMLReader", "").substr(0, 62) + std::string(40, '4'),
         true, ObjectNotEquation, ""},
        {"other class", ole1Hex("Paint.Picture", kNative), true, ObjectNotEquation, ""},
        {"upper-case hex",
         ole1Hex("Equation.DSMT4", kNative).substr(0, 24) + "4571756174696F6E2E44534D543400" +
             ole1Hex("Equation.DSMT4", kNative).substr(54),
         true, ObjectNotEquation, ""},
        {"blank before the class name", " " + ole1Hex("Equation.DSMT4", kNative), true, ObjectNotEquation, ""},
        {"DSMT4 without data", ole1Hex("Equation.DSMT4", ""), true, ObjectNotEquation, ""},
        {"DSMT4 with a hex character after no data", ole1Hex("Equation.DSMT4", "") + "c", true, ObjectStorage, ""},
        {"bare MTEF too short", ole1Hex("Equation", ""), true, ObjectNotEquation, ""},
        // The bare MTEF is the native data its header sizes: what follows it is never part of the equation.
        {"bare MTEF ends with its native data", bare + trailing, true, ObjectBareMtef, bare.substr(10)},
        {"DSMT4 ends with its native data", ole1Hex("Equation.DSMT4", kNative) + trailing, true, ObjectStorage,
         kNative},
        {"Equation.3 ends with its native data", ole1Hex("Equation.3", kNative) + trailing, true, ObjectEquation3,
         kNative},
        {"Msxml2 ends with its native data", msxml + trailing, true, ObjectStorage, kNative},
        // A topic or item name moves every field after it: such an object is not read.
        {"bare MTEF with a topic name", withTopic("Equation"), true, ObjectNotEquation, ""},
        {"DSMT4 with a topic name", withTopic("Equation.DSMT4"), true, ObjectNotEquation, ""},
        {"Msxml2 with a topic name", withTopic("Msxml2.SAXXMLReader.6.0"), true, ObjectNotEquation, ""},
        {"bare MTEF of size 0", sizedBare(0), true, ObjectBareMtef, sizedBare(0).substr(10, 56)},
        {"bare MTEF shorter than its size", sizedBare(100), true, ObjectBareMtef, sizedBare(100).substr(10)},
        {"bare MTEF of the largest size", sizedBare(0xffffffff), true, ObjectBareMtef,
         sizedBare(0xffffffff).substr(10)},
        {"empty", "", true, ObjectNotEquation, ""},
    };
    // Each row calls recogniseEquationObject on its own hex with no pass around it, so rows cannot
    // affect one another.
    for (size_t row = 0; row < std::size(cases); ++row) {
        const RecognitionCase& c = cases[row];
        RecognisedObject object = recogniseEquationObject(c.hex, c.officeMath);
        EXPECT_EQ(object.kind, c.kind) << "row " << row << ": " << c.name;
        EXPECT_EQ(std::string(object.data), c.data) << "row " << row << ": " << c.name;
    }
}

// Input document and the exact bytes the pass must write for it.
struct PassCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Documents without converted objects: the same in both formats.
const PassCase kCopyCases[] = {
    {"plain group", "{\\rtf1 hello}", "{\\rtf1 hello}"},
    {"delimiters become blanks, line ends go", "{\\rtf1\\ansi\r\nText\tmore\\par;}",
     "{\\rtf1 \\ansi Text more\\par ;}"},
    {"control symbols take no blank", "{\\*\\~\\_\\-\\:\\|\\{\\}\\\\x}", "{\\*\\~\\_\\-\\:\\|\\{\\}\\\\x}"},
    {"backslash line end is a symbol with a blank", "{a\\\r\nb}", "{a\\\n b}"},
    {"hex escapes in lowercase", "{\\'E9\\'e9\\'7}", "{\\'e9\\'e9\\'07}"},
    {"parameters", "{\\u-8203?\\fs24 \\li-5}", "{\\u-8203 ?\\fs24 \\li-5 }"},
    {"bin copies raw bytes", "{\\bin5 {}\r\nx}", "{\\bin5 {}\r\nx}"},
    {"bin counts past the end copy what there is", "{\\bin10 abc", "{\\bin10 abc"},
    {"bin data may hold zero bytes", zeroed("{\\bin3 a@b}"), zeroed("{\\bin3 a@b}")},
    {"bin without count", "{\\bin x}", "{\\bin0 x}"},
    {"bin negative count", "{\\bin-3 x}", "{\\bin-3 x}"},
    {"oleclsid drops the class id text", "{\\*\\oleclsid \\'7b0002CE02-0000\\'7d}x", "{\\*\\oleclsid \\'7b\\'7d}x"},
    {"text after oleclsid group is kept", "{{\\*\\oleclsid \\'7bid\\'7d}kept}", "{{\\*\\oleclsid \\'7b\\'7d}kept}"},
    {"fonttbl takes no blank", "{\\fonttbl {\\f0 Times;}}", "{\\fonttbl{\\f0 Times;}}"},
    {"font without number", "{\\f x}", "{\\f x}"},
    // A zero byte is copied like any other byte, and nothing after it is lost.
    {"zero byte in a group", zeroed("{a{@c}d}"), zeroed("{a{@c}d}")},
    {"zero byte inside a text run", zeroed("{a{b@c}d}"), zeroed("{a{b@c}d}")},
    {"zero byte after a parameter", zeroed("{\\f1@ x}"), zeroed("{\\f1 @ x}")},
    {"zero byte in object data", zeroed("{\\*\\objdata 01@02}{\\result x}}"),
     zeroed("{\\*\\objdata 01@02}{\\result x}}")},
    {"zero byte at the very end", zeroed("{a}@"), zeroed("{a}@")},
    {"a document once cut off at its zero byte", zeroed("{\\rtf1 {\\b a}{@c} tail text \\par more}"),
     zeroed("{\\rtf1 {\\b a}{@c} tail text \\par more}")},
    {"input ends inside groups", "{a{b", "{a{b"},
    // What follows the document's group is copied too, rather than silently dropped.
    {"bytes after the document", "{a}b{c}", "{a}b{c}"},
    {"document not starting with a group", "text{a}", "text{a}"},
    {"stray closing brace after the document", "{a}}b", "{a}}b"},
    {"line ends after the document", "{a}\r\n", "{a}"},
    {"unrecognised object copied without line ends", "{\\*\\objdata 0105\r\n0000 02\t00}{\\result x}}",
     "{\\*\\objdata 01050000 02 00}{\\result x}}"},
    {"object data cut off by the end", "{\\*\\objdata 0105\r\n00", "{\\*\\objdata 0105\n00"},
    {"Equation.3 is copied for the other format (here: no marker)", objectGroup(ole1Hex("Equation.3", "0011")),
     "{\\object \\objemb {\\*\\objclass Equation.DSMT4}{\\*\\objdata " + ole1Hex("Equation.3", "0011") +
         "}{\\result {\\pict 0102}}}"},
};

// Each copy case runs under the default options and under equationEditor3Options(), expecting the
// same output and no conversions in both; the format number in the message shows which run failed.
TEST(RtfPass, CopiesDocumentsInBothFormats) {
    for (const ConversionOptions& options : {ConversionOptions{}, equationEditor3Options()}) {
        for (size_t row = 0; row < std::size(kCopyCases); ++row) {
            const PassCase& c = kCopyCases[row];
            EngineJob job = runEngineJob(c.input, options);
            EXPECT_EQ(job.output, c.expected)
                << "row " << row << ": " << c.name << " (format " << int(options.eqVersion) << ")";
            EXPECT_EQ(job.converted, 0) << "row " << row;
        }
    }
}

// The DSMT4 object reused by the conversion tables: Office Math output writes it as "5:c0ffee00"
// in an \mmath group, Equation Editor 3 output as the objdata text "eq3:5:c0ffee00".
const std::string kObject = ole1Hex("Equation.DSMT4", kNative);

// With default options the objdata group becomes {\*{\mmath ...}}. A result group directly after
// the data is dropped with everything in it, including a second object, a font table and \bin;
// with text between them, the result group stays. The "bare MTEF" row gives "4:00000009" rather
// than the native data's digits.
const PassCase kOfficeMathCases[] = {
    {"result group dropped", "{\\rtf1 " + objectGroup(kObject) + "}",
     "{\\rtf1 {\\object \\objemb {\\*\\objclass Equation.DSMT4}{\\*{\\mmath 5:c0ffee00}}}}"},
    {"Equation.3 converted for Office Math", "{" + objectGroup(ole1Hex("Equation.3", kNative)) + "}",
     "{{\\object \\objemb {\\*\\objclass Equation.DSMT4}{\\*{\\mmath 3:c0ffee00}}}}"},
    {"object data with line ends",
     "{{\\*\\objdata " + kObject.substr(0, 40) + "\r\n" + kObject.substr(40) + "}{\\result x}}",
     "{{\\*{\\mmath 5:c0ffee00}}}"},
    {"dropped result group hides everything in it",
     "{{\\*\\objdata " + kObject + "}{\\result {\\fonttbl{\\f7 X Greek;}}{\\*\\objdata " + kObject +
         "}\\bin2 }}}after}",
     "{{\\*{\\mmath 5:c0ffee00}}after}"},
    {"no result group: the nesting stays", "{\\rtf1{\\object{\\*\\objdata " + kObject + "}}after}",
     "{\\rtf1 {\\object {\\*{\\mmath 5:c0ffee00}}}after}"},
    {"text after the data is kept", "{{\\*\\objdata " + kObject + "}tail{\\result x}}",
     "{{\\*{\\mmath 5:c0ffee00}}tail{\\result x}}"},
    {"two objects", "{" + objectGroup(kObject) + objectGroup(kObject) + "}",
     "{{\\object \\objemb {\\*\\objclass Equation.DSMT4}{\\*{\\mmath 5:c0ffee00}}}"
     "{\\object \\objemb {\\*\\objclass Equation.DSMT4}{\\*{\\mmath 5:c0ffee00}}}}"},
    {"bare MTEF", "{{\\*\\objdata " + ole1Hex("Equation", kNative) + "}}", "{{\\*{\\mmath 4:00000009}}}"},
};

TEST(RtfPass, ReplacesObjectsWithOfficeMath) {
    for (size_t row = 0; row < std::size(kOfficeMathCases); ++row) {
        const PassCase& c = kOfficeMathCases[row];
        EngineJob job = runEngineJob(c.input);
        EXPECT_EQ(job.output, c.expected) << "row " << row << ": " << c.name;
    }
    // The two-object document must also count two conversions, which the output table alone does
    // not check.
    EXPECT_EQ(runEngineJob("{" + objectGroup(kObject) + objectGroup(kObject) + "}").converted, 2);
}

// Equation Editor 3 output keeps the result group and replaces the objdata text. The class name
// becomes Equation.3 only when it is the plain text Equation.DSMT4 and the object converts.
// Equation.3 objects stay as they are, and objects nested in a result group are converted too.
const PassCase kEquationEditor3Cases[] = {
    // A converted object is an Equation.3 object and is named so; readers go by the name.
    {"result group kept, class renamed", "{\\rtf1 " + objectGroup(kObject) + "}",
     "{\\rtf1 {\\object \\objemb {\\*\\objclass Equation.3}{\\*\\objdata eq3:5:c0ffee00}{\\result {\\pict 0102}}}}"},
    {"each object renamed", "{" + objectGroup(kObject) + objectGroup(kObject) + "}",
     "{{\\object \\objemb {\\*\\objclass Equation.3}{\\*\\objdata eq3:5:c0ffee00}{\\result {\\pict 0102}}}"
     "{\\object \\objemb {\\*\\objclass Equation.3}{\\*\\objdata eq3:5:c0ffee00}{\\result {\\pict 0102}}}}"},
    {"an unconverted object keeps its class", "{{\\object{\\*\\objclass Equation.DSMT4}{\\*\\objdata 0011}}}",
     "{{\\object {\\*\\objclass Equation.DSMT4}{\\*\\objdata 0011}}}"},
    {"a class name in pieces is left alone",
     "{{\\object{\\*\\objclass Equation\\'2eDSMT4}{\\*\\objdata " + kObject + "}}}",
     "{{\\object {\\*\\objclass Equation\\'2eDSMT4}{\\*\\objdata eq3:5:c0ffee00}}}"},
    {"a class name without object data", "{{\\object{\\*\\objclass Foo}tail}}", "{{\\object {\\*\\objclass Foo}tail}}"},
    {"a class name at the very end", "{\\*\\objclass Equation.DSMT4", "{\\*\\objclass Equation.DSMT4"},
    {"Equation.3 is not touched", "{" + objectGroup(ole1Hex("Equation.3", kNative)) + "}",
     "{{\\object \\objemb {\\*\\objclass Equation.DSMT4}{\\*\\objdata " + ole1Hex("Equation.3", kNative) +
         "}{\\result {\\pict 0102}}}}"},
    {"objects inside the result group are converted too",
     "{{\\*\\objdata " + kObject + "}{\\result {\\*\\objdata " + kObject + "}{\\pict 01}}}",
     "{{\\*\\objdata eq3:5:c0ffee00}{\\result {\\*\\objdata eq3:5:c0ffee00}{\\pict 01}}}"},
    {"no result group: the nesting stays", "{\\rtf1{\\object{\\*\\objdata " + kObject + "}}after}",
     "{\\rtf1 {\\object {\\*\\objdata eq3:5:c0ffee00}}after}"},
};

// Every row uses equationEditor3Options(); conversion counts are not checked here.
TEST(RtfPass, ReplacesObjectDataForEquationEditor3) {
    for (size_t row = 0; row < std::size(kEquationEditor3Cases); ++row) {
        const PassCase& c = kEquationEditor3Cases[row];
        EngineJob job = runEngineJob(c.input, equationEditor3Options());
        EXPECT_EQ(job.output, c.expected) << "row " << row << ": " << c.name;
    }
}

// The output is held from a class name to its object's data for a bounded length only: past it the document goes out
// as it came, in order, and the name is no longer rewritten.
TEST(RtfPass, LongClassNameHoldIsReleasedInOrder) {
    // 70000 bytes between the class name and the objdata go past the hold, so the name goes out
    // unchanged while the data is still converted and counted.
    const std::string filler(70000, 'x');
    const std::string input = "{{\\object{\\*\\objclass Equation.DSMT4}" + filler + "{\\*\\objdata " + kObject + "}}}";
    EngineJob job = runEngineJob(input, equationEditor3Options());
    EXPECT_EQ(job.output, "{{\\object {\\*\\objclass Equation.DSMT4}" + filler + "{\\*\\objdata eq3:5:c0ffee00}}}");
    EXPECT_EQ(job.converted, 1);
}

// Expected notes after a job: each is a control word such as "\f382", or empty when no such font
// was noted.
struct FontCase {
    const char* name;
    std::string input;
    std::string cambriaMathGreek;
    std::string greek;
};

// The first Cambria Math Greek entry is kept and the last other Greek entry wins. Font 0 is never
// noted, and a table without entry groups still notes fonts. Body text, and a \f set before the
// table, note nothing.
TEST(RtfPass, NotesGreekFontsOfTheFontTable) {
    const FontCase cases[] = {
        {"entries as groups", "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f382\\froman Cambria Math Greek;}}{\\f40 Greek}}",
         "\\f382", ""},
        {"Greek without Math", "{\\rtf1{\\fonttbl{\\f1 Arial;}{\\f40\\fcharset161 Times New Roman Greek;}}}", "",
         "\\f40"},
        {"last Greek font wins, first Cambria",
         "{{\\fonttbl{\\f5 A Greek;}{\\f6 Cambria Math Greek;}{\\f7 B Greek;}"
         "{\\f8 Cambria Math Greek;}}}",
         "\\f6", "\\f7"},
        {"font 0 never noted", "{{\\fonttbl{\\f0 Cambria Math Greek;}{\\f0 Times Greek;}}}", "", ""},
        {"flat font table", "{{\\fonttbl\\f0 A;\\f5 Symbol Greek;}}", "", "\\f5"},
        {"body text and fonts change nothing", "{{\\fonttbl{\\f9 Sans;}}\\f40 Greek text Cambria Math Greek;}", "", ""},
        {"font number from outside the table is forgotten", "{\\f12{\\fonttbl Cambria Math Greek;}}", "", ""},
    };
    // The notes are read after the job has ended, so they outlive it; the InFontTable bit of
    // rtfPassFlags() must be clear once each job is done.
    for (size_t row = 0; row < std::size(cases); ++row) {
        runEngineJob(cases[row].input);
        EXPECT_EQ(cambriaMathGreekFont(), cases[row].cambriaMathGreek) << "row " << row << ": " << cases[row].name;
        EXPECT_EQ(greekFont(), cases[row].greek) << "row " << row << ": " << cases[row].name;
        EXPECT_EQ(rtfPassFlags() & InFontTable, 0) << "row " << row;
    }
}

// The first job's \f40 Greek note must be gone after the second job, which notes only its Cambria
// Math Greek font; each job converts its one object in its own format.
TEST(RtfPass, TwoJobsInOneProcessKeepTheirOwnState) {
    EngineJob first = runEngineJob("{{\\fonttbl{\\f40 Times Greek;}}" + objectGroup(kObject) + "}");
    EXPECT_EQ(greekFont(), "\\f40");
    EXPECT_EQ(first.converted, 1);
    EXPECT_NE(first.output.find("{\\mmath"), std::string::npos);

    EngineJob second =
        runEngineJob("{{\\fonttbl{\\f41 Cambria Math Greek;}}" + objectGroup(kObject) + "}", equationEditor3Options());
    EXPECT_EQ(greekFont(), "");
    EXPECT_EQ(cambriaMathGreekFont(), "\\f41");
    EXPECT_EQ(second.converted, 1);
    EXPECT_NE(second.output.find("\\objdata eq3:"), std::string::npos);
    EXPECT_NE(second.output.find("{\\result"), std::string::npos);
}

// A nine-byte document gives nine messages, 10% through 90% in steps of ten, with none for 0% or
// 100%.
TEST(RtfPass, ReportsProgressInWholePercent) {
    EngineJob job = runEngineJob("{abcdefg}");
    std::vector<std::wstring> expected;
    for (int p = 10; p <= 90; p += 10)
        expected.push_back(L"Processed: " + std::to_wstring(p) + L"%");
    EXPECT_EQ(job.status, expected);
}

// A plain document comes out byte for byte as its golden copy: only delimiters, line ends and tabs change.
TEST(RtfPass, PlainDocumentMatchesItsGoldenCopy) {
    // Both formats must write the same golden file, since a plain document holds no object to
    // convert.
    const std::string input = readFileBytes(testDataPath("plain.rtf"));
    ASSERT_FALSE(input.empty());
    EXPECT_EQ(runEngineJob(input).output, readFileBytes(testDataPath("plain.expected.rtf")));
    EXPECT_EQ(runEngineJob(input, equationEditor3Options()).output, readFileBytes(testDataPath("plain.expected.rtf")));
}

// Groups nest as deep as the document wants without exhausting the stack.
TEST(RtfPass, DeepNestingIsCopied) {
    // A million nested groups must not exhaust the stack. The document has no delimiters to
    // change, so the output must equal the input.
    const size_t depth = 1000000;
    const std::string document = std::string(depth, '{') + "x" + std::string(depth, '}');
    EXPECT_EQ(runEngineJob(document).output, document);
}

// The copy lane writes what the token-by-token path writes and reports the same progress: random documents of every
// kind of token (and of sizes that put progress steps and the lane's chunks everywhere), in both formats, each run
// with the lane on and off.
TEST(RtfPass, CopyLaneWritesWhatTheTokenPathWrites) {
    // Tokens packed as a table; the formatter would give every piece a line of its own.
    // clang-format off
    const std::string pieces[] = {
        "text ", "more", "\t", "\r\n", "\r", "\n", "{", "}", "{\\b ", "\\i", "\\i0 ", "\\fs24", "\\fs024 ", "\\li-5",
        "\\li-0", "\\u-", "\\u-?", "\\u8203?", "\\u-3\r\n", "\\par\r\n", "\\par\r\r", "\\par\n\r", "\\'e9", "\\'E",
        "\\'zz", "\\'", "\\\r\n", "\\\n", "\\~", "\\*", "\\{", "\\}", "\\\\", "\\|", "\\%", "\\f40 ", "\\f", "\\fonttbl",
        "{\\fonttbl{\\f1\\fcharset161 Greek;}}", "\\bin3 {}x", "\\bin", zeroed("a@b"), "\\@", "\\abcdefghijklmnopqrstuvwxyzabcdefghij",
        "\\fs99999999999 ", "\\fs123456789 ", "{\\*\\objclass Equation.DSMT4}", "\\oleclsid ", "{\\*\\oleclsid \\'7bx\\'7d}",
        objectGroup(kObject), "{\\*\\objdata 0105}", "{\\result {\\pict 0102\r\n0304}}", "\\objdata", "\\objclass"};
    // clang-format on
    std::mt19937 random(11);
    // The fixed seed makes every round repeatable. Round 0 builds 40000 pieces for one long
    // document, other rounds fewer than 300, and one round in four leaves the closing brace off.
    for (int round = 0; round < 120; ++round) {
        std::string doc = "{\\rtf1 ";
        const size_t count = round == 0 ? 40000 : random() % 300;
        for (size_t i = 0; i < count; ++i)
            doc += pieces[random() % std::size(pieces)];
        if (random() % 4 != 0)
            doc += "}";
        for (const ConversionOptions& options : {ConversionOptions{}, equationEditor3Options()}) {
            // The lane is off for the reference run and on for the compared one, so it stays on
            // when the test ends.
            setRtfCopyLaneEnabled(false);
            const EngineJob tokens = runEngineJob(doc, options);
            setRtfCopyLaneEnabled(true);
            const EngineJob lane = runEngineJob(doc, options);
            // ASSERT ends the test at the first differing output; progress messages, conversion
            // counts and job status are then compared with EXPECT.
            ASSERT_EQ(lane.output, tokens.output) << "round " << round << ", format " << int(options.eqVersion);
            EXPECT_EQ(lane.status, tokens.status) << "round " << round;
            EXPECT_EQ(lane.converted, tokens.converted) << "round " << round;
            EXPECT_EQ(lane.jobStatus, RtfJobStatus::Ok) << "round " << round;
        }
    }
}

// Truncated and bit-flipped documents never crash; every run ends with a result.
TEST(RtfPass, MalformedDocumentsEndCleanly) {
    const std::string base = "{\\rtf1{\\fonttbl{\\f40 Greek;}}" + objectGroup(kObject) +
                             "{\\*\\oleclsid \\'7bx\\'7d}\\bin3 abc\\'e9\\u-5?" + objectGroup(kObject) + "}";
    std::mt19937 random(7);
    // Every third prefix, from the empty string to the whole document, must end with status Ok.
    for (size_t cut = 0; cut <= base.size(); cut += 3) {
        EngineJob job = runEngineJob(base.substr(0, cut));
        EXPECT_EQ(job.jobStatus, RtfJobStatus::Ok) << "cut " << cut;
    }
    // 300 rounds of four random bit flips each, seeded for repeatability, alternate between the
    // default options and the Equation Editor 3 options.
    for (int round = 0; round < 300; ++round) {
        std::string doc = base;
        for (int flips = 0; flips < 4; ++flips)
            doc[random() % doc.size()] ^= char(1u << (random() % 8));
        EngineJob job = runEngineJob(doc, round % 2 ? equationEditor3Options() : ConversionOptions{});
        EXPECT_EQ(job.jobStatus, RtfJobStatus::Ok) << "round " << round;
    }
}
} // namespace
