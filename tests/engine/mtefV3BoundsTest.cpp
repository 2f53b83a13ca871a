// The engine's bounds check of MTEF version 3 streams: every rule at its edges (the last value allowed and the first
// refused), with the byte offset it reports, and damaged copies of sound streams that never crash it.
#include "mtef/mtefV3Bounds.h"
#include "mtefBuilder.h"
#include "mtefV3Validator.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace testing_support;
using S = V3StreamStatus;

namespace {
// The offset of the first record: behind the 28-byte header and the five bytes of the MTEF header.
constexpr size_t kRec = 33;

// Removes only the blanks, so table rows can group their hex by record while the helpers get an
// unbroken hex string; any other character is kept as it is.
std::string packed(const std::string& hex) {
    std::string out;
    for (char c : hex) {
        if (c != ' ')
            out += c;
    }
    return out;
}

// A whole stream around records given as spaced hex.
MtefBytes stream(const std::string& records) {
    // Puts the five MTEF header bytes before the records, then wraps the whole in the 28-byte
    // header, so every record offset in the table is counted from kRec; byte 28 is the first MTEF
    // header byte, the one the version 4 row changes.
    return fromHex(equationNativeHex(fromHex("030101030a" + packed(records))));
}

// Passes pointer and length apart, like the engine's own call; the damaged-stream test calls
// checkV3Stream itself with a shorter length to cut a stream without copying it.
V3StreamCheck check(const MtefBytes& bytes) {
    return checkV3Stream(bytes.data(), bytes.size());
}

// A count of zero or less gives an empty string, so nestedFractions(0, ...) is an x in a single
// line.
std::string repeated(const std::string& hex, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += hex;
    return out;
}

// Fractions nested `count` deep, each the numerator of the one outside, in a line; an x at the heart, embellished
// with a dot when `embellished`. The heart's line is list 2 + 2 * count (the top-level list being the first).
std::string nestedFractions(int count, bool embellished) {
    // The embellished heart opens one more list, the embellishment list of the character, so with
    // 31 fractions the lists reach 2 + 2 * 31 = 64 plain and 65 embellished, the two sides of the
    // depth limit.
    const std::string heart = embellished ? "22837800 060200 00" : "02837800";
    // Each level opens with a fraction template and its numerator line, and closes with an END for
    // that line, a null line as the denominator and an END for the template; the last two ENDs
    // close the outer line and the top-level list.
    return "01" + repeated("030e0000 01", count) + heart + repeated("00 11 00", count) + "00 00";
}

// One table row, shared by all three tests; the validator test reads only whether status is Ok,
// and the offset is ignored for accepted rows.
struct BoundsCase {
    const char* name;
    MtefBytes stream;
    S status;
    size_t offset; // checked when the status is not Ok
};

std::vector<BoundsCase> boundsCases() {
    // Cut to 20 bytes, below even the 28-byte header, so the check has no header to read and
    // reports offset 0.
    MtefBytes shortHeader = stream("00");
    shortHeader.resize(20);
    // The first byte holds the header length; 27 is one short of 28.
    MtefBytes headerLength = stream("00");
    headerLength[0] = 27;
    // Byte 8 holds cbObject; adding one makes it claim a byte the stream lacks, and the refusal
    // names offset 8.
    MtefBytes wrongSize = stream("00");
    wrongSize[8] += 1;
    // Only version 3 is accepted, so this is refused at the version byte itself, offset 28.
    MtefBytes version4 = stream("00");
    version4[28] = 4;
    // A four-byte character record; in "01" + x + "00" the list tag sits at kRec, x at kRec+1 to
    // kRec+4 and the line's END at kRec+5, so a missing list END is reported at kRec+6.
    const std::string x = "02837800";
    // A FONT record defining typeface number 1 with a one-byte name and its terminator; rows with
    // explicit typefaces need it placed before the character.
    const std::string font1 = "08 01 00 41 00"; // typeface number 1, "A"
    // A matrix of `rows` x `columns` null lines, justified left, partition bytes zero.
    const auto nullMatrix = [](int rows, int columns) {
        // The formatted head is 13 characters plus the terminator, and %02x gives two digits for
        // every count used here (up to 0x28), so 16 bytes suffice.
        char head[16];
        // Tag 05, then valign 0, h_just 1 and v_just 0 as in the alignment rows, then rows at
        // kRec+5 and columns at kRec+6 relative to the enclosing list tag at kRec.
        std::snprintf(head, sizeof head, "05 000100%02x%02x", rows, columns);
        // Each partition list takes (n + 4) / 4 bytes, written as twice that many zeros: 31 rows
        // give 35 / 4 = 8 bytes and one column gives 1 byte, as in the hand-written "0101 00 00";
        // then one null line per cell (961 for 31 x 31) and the matrix END.
        return std::string(head) + std::string(size_t(rows + 4) / 4 * 2 + size_t(columns + 4) / 4 * 2, '0') +
               repeated("11", rows * columns) + "00";
    };
    // clang-format off
    return {
        // name                                     stream                                       status  offset
        {"a line with one character",               stream("0a 01" + x + "00 00"),               S::Ok, 0},
        {"an empty equation",                       stream("00"),                                S::Ok, 0},
        {"shorter than both headers",               shortHeader,                                 S::Header, 0},
        {"header length 27",                        headerLength,                                S::Header, 0},
        {"cbObject one more than the data",         wrongSize,                                   S::Header, 8},
        {"MTEF version 4",                          version4,                                    S::Header, 28},
        {"cut inside a character",                  stream("01 0283"),                           S::Truncated, kRec + 3},
        {"no END for the top-level list",           stream("01" + x + "00"),                     S::Truncated, kRec + 6},
        {"bytes after the last END",                stream("00 00"),                             S::TrailingBytes, kRec + 1},
        {"tag 15",                                  stream("0f 00"),                             S::UnknownRecord, kRec},
        {"a ruler",                                 stream("07 00 00"),                          S::UnknownRecord, kRec},
        {"a line announcing a ruler",               stream("21 00 00 00"),                       S::Options, kRec},
        {"a matrix option other than the nudge",    stream("15 000100 0101 00 00 11 00 00"),     S::Options, kRec},
        {"a size record with an option",            stream("1a 00"),                             S::Options, kRec},
        // FONT: typeface number 1-128, style 0-3, a name of 1-31 bytes from 0x20 on.
        {"font typeface number 1, style 3",         stream("08 01 03 41 00 00"),                 S::Ok, 0},
        {"font typeface number 128",                stream("08 80 00 41 00 00"),                 S::Ok, 0},
        {"font typeface number 0",                  stream("08 00 00 41 00 00"),                 S::FontTypeface, kRec + 1},
        {"font typeface number 129",                stream("08 81 00 41 00 00"),                 S::FontTypeface, kRec + 1},
        {"font style 4",                            stream("08 01 04 41 00 00"),                 S::FontStyle, kRec + 2},
        {"font style 255",                          stream("08 01 ff 41 00 00"),                 S::FontStyle, kRec + 2},
        {"font name of 31 bytes",                   stream("08 01 00" + repeated("41", 31) + "00 00"), S::Ok, 0},
        {"font name of 32 bytes",                   stream("08 01 00" + repeated("41", 32) + "00 00"), S::FontName, kRec + 34},
        {"font name of 300 bytes",                  stream("08 01 00" + repeated("41", 300) + "00 00"), S::FontName, kRec + 34},
        {"empty font name",                         stream("08 01 00 00 00"),                    S::FontName, kRec + 3},
        {"font name with a blank and high bytes",   stream("08 01 00 41 20 e9 ff 00 00"),        S::Ok, 0},
        {"font name with a control byte",           stream("08 01 00 41 1f 00 00"),              S::FontName, kRec + 4},
        {"font name running to the end",            stream("08 01 00 41 41"),                    S::Truncated, kRec + 5},
        // CHAR typefaces: the styles 129-140 and 150-152, or a font defined before.
        {"typeface 128",                            stream("01 02806100 00 00"),                 S::CharTypeface, kRec + 2},
        {"typeface 129",                            stream("01 02816100 00 00"),                 S::Ok, 0},
        {"typeface 140",                            stream("01 028c6100 00 00"),                 S::Ok, 0},
        {"typeface 141",                            stream("01 028d6100 00 00"),                 S::CharTypeface, kRec + 2},
        {"typeface 149",                            stream("01 02956100 00 00"),                 S::CharTypeface, kRec + 2},
        {"typefaces 150, 151 and 152",              stream("01 02966100 02970900 029861eb 00 00"), S::Ok, 0},
        {"typeface 153",                            stream("01 02996100 00 00"),                 S::CharTypeface, kRec + 2},
        {"typeface 255",                            stream("01 02ff6100 00 00"),                 S::CharTypeface, kRec + 2},
        {"explicit font 1 defined before",          stream(font1 + "01 027f6100 00 00"),         S::Ok, 0},
        {"explicit font 128 defined before",        stream("08 80 00 41 00 01 02006100 00 00"),  S::Ok, 0},
        {"explicit font no record defines",         stream("01 027f6100 00 00"),                 S::CharTypeface, kRec + 2},
        {"explicit font defined only after",        stream("01 027f6100 00" + font1 + "00"),     S::CharTypeface, kRec + 2},
        {"explicit font 2 where 1 is defined",      stream(font1 + "01 027e6100 00 00"),         S::CharTypeface, kRec + 7},
        // EMBELL: kinds 2-20, at most four on a character, only in a character's list.
        {"embellishment kind 2",                    stream("01 22837800 060200 00 00 00"),       S::Ok, 0},
        {"embellishment kind 20",                   stream("01 22837800 061400 00 00 00"),       S::Ok, 0},
        {"embellishment kind 1",                    stream("01 22837800 060100 00 00 00"),       S::EmbellishmentKind, kRec + 6},
        {"embellishment kind 21",                   stream("01 22837800 061500 00 00 00"),       S::EmbellishmentKind, kRec + 6},
        {"four embellishments",                     stream("01 22837800" + repeated("060200", 4) + "00 00 00"), S::Ok, 0},
        {"five embellishments",                     stream("01 22837800" + repeated("060200", 5) + "00 00 00"), S::Embellishments, kRec + 17},
        {"a nudged embellishment",                  stream("01 22837800 86818102 00 00 00 00"),  S::Ok, 0},
        {"an embellishment outside a character",    stream("01 060200 00 00"),                   S::Misplaced, kRec + 1},
        {"a character in an embellishment list",    stream("01 22837800" + x + "00 00 00"),      S::Misplaced, kRec + 5},
        // TMPL: selector 0-48, variations and options by selector.
        {"fraction, variation 1",                   stream("01 030e0100 11 11 00 00 00"),        S::Ok, 0},
        {"fraction, variation 2",                   stream("01 030e0200 11 11 00 00 00"),        S::TemplateVariation, kRec + 3},
        {"fraction, options 1",                     stream("01 030e0001 11 11 00 00 00"),        S::TemplateOptions, kRec + 4},
        {"parentheses, variation 2, options 2",     stream("01 03010202 11 00 00 00"),           S::Ok, 0},
        {"parentheses, variation 3",                stream("01 03010300 11 00 00 00"),           S::TemplateVariation, kRec + 3},
        {"parentheses, options 3",                  stream("01 03010003 11 00 00 00"),           S::TemplateOptions, kRec + 4},
        {"floor, variation 1",                      stream("01 03060100 11 00 00 00"),           S::TemplateVariation, kRec + 3},
        {"single integral, variation 4, expanding", stream("01 03150401 11 11 11 00 00 00"),     S::Ok, 0},
        {"single integral, variation 5",            stream("01 03150500 11 11 11 00 00 00"),     S::TemplateVariation, kRec + 3},
        {"single integral, options 2",              stream("01 03150002 11 11 11 00 00 00"),     S::TemplateOptions, kRec + 4},
        {"arc, variation 0",                        stream("01 03300000 11 00 00 00"),           S::Ok, 0},
        {"arc, variation 1",                        stream("01 03300100 11 00 00 00"),           S::TemplateVariation, kRec + 3},
        {"selector 49",                             stream("01 03310000 11 00 00 00"),           S::TemplateSelector, kRec + 2},
        {"selector 255",                            stream("01 03ff0000 11 00 00 00"),           S::TemplateSelector, kRec + 2},
        // PILE: horizontal 1-5, vertical 0-3.
        {"pile 1, 0",                               stream("01 040100 11 00 00 00"),             S::Ok, 0},
        {"pile 5, 3",                               stream("01 040503 11 00 00 00"),             S::Ok, 0},
        {"pile horizontal 0",                       stream("01 040000 11 00 00 00"),             S::PileAlignment, kRec + 2},
        {"pile horizontal 6",                       stream("01 040600 11 00 00 00"),             S::PileAlignment, kRec + 2},
        {"pile vertical 4",                         stream("01 040104 11 00 00 00"),             S::PileAlignment, kRec + 3},
        {"pile alignments 255",                     stream("01 04ffff 11 00 00 00"),             S::PileAlignment, kRec + 2},
        // MATRIX: valign and v_just 0-3, h_just 1-5, 1-31 rows and columns, rows x columns lines.
        {"matrix 1 x 1",                            stream("01" + nullMatrix(1, 1) + "00 00"),   S::Ok, 0},
        {"matrix 31 x 1",                           stream("01" + nullMatrix(31, 1) + "00 00"),  S::Ok, 0},
        {"matrix 1 x 31",                           stream("01" + nullMatrix(1, 31) + "00 00"),  S::Ok, 0},
        {"matrix 31 x 31",                          stream("01" + nullMatrix(31, 31) + "00 00"), S::Ok, 0},
        {"matrix 32 x 1",                           stream("01" + nullMatrix(32, 1) + "00 00"),  S::MatrixSize, kRec + 5},
        {"matrix 1 x 40",                           stream("01" + nullMatrix(1, 40) + "00 00"),  S::MatrixSize, kRec + 6},
        {"matrix 0 x 1",                            stream("01 05 00010000 01 00 00 00 00"),     S::MatrixSize, kRec + 5},
        {"matrix alignments 3, 5, 3",               stream("01 05 0305030101 00 00 11 00 00 00"), S::Ok, 0},
        {"matrix valign 4",                         stream("01 05 0401000101 00 00 11 00 00 00"), S::MatrixAlignment, kRec + 2},
        {"matrix h_just 0",                         stream("01 05 0000000101 00 00 11 00 00 00"), S::MatrixAlignment, kRec + 3},
        {"matrix h_just 6",                         stream("01 05 0006000101 00 00 11 00 00 00"), S::MatrixAlignment, kRec + 3},
        {"matrix v_just 4",                         stream("01 05 0001040101 00 00 11 00 00 00"), S::MatrixAlignment, kRec + 4},
        {"matrix with a cell short",                stream("01 05 0001000102 00 00 11 00 00 00"), S::MatrixCells, kRec + 10},
        {"matrix with a cell too many",             stream("01 05 0001000101 00 00 11 11 00 00 00"), S::MatrixCells, kRec + 10},
        {"matrix cell with a size record first",    stream("01 05 0001000101 00 00 0b 11 00 00 00"), S::Ok, 0},
        {"matrix cell that is a character",         stream("01 05 0001000101 00 00" + x + "00 00 00"), S::Misplaced, kRec + 9},
        // SIZE: 101 and a point size of 1-1638 points; 100, a logical size 0-6 and a delta; a logical size 0-6 and a
        // delta.
        {"point size 1",                            stream("09 65 2000 00"),                     S::Ok, 0},
        {"point size 1638",                         stream("09 65 c0cc 00"),                     S::Ok, 0},
        {"point size just under 1",                 stream("09 65 1f00 00"),                     S::PointSize, kRec + 2},
        {"point size just over 1638",               stream("09 65 c1cc 00"),                     S::PointSize, kRec + 2},
        {"logical size 6, long delta",              stream("09 64 06 80ff 00"),                  S::Ok, 0},
        {"logical size 7, long delta",              stream("09 64 07 0000 00"),                  S::SizeRecord, kRec + 2},
        {"logical size 6, short delta",             stream("09 06 00 00"),                       S::Ok, 0},
        {"logical size 7, short delta",             stream("09 07 80 00"),                       S::SizeRecord, kRec + 1},
        {"logical size 255",                        stream("09 ff 80 00"),                       S::SizeRecord, kRec + 1},
        {"size form 102",                           stream("09 66 80 00"),                       S::SizeRecord, kRec + 1},
        {"the size tags alone",                     stream("0a 0b 0c 0d 0e 00"),                 S::Ok, 0},
        // Nesting: lists 64 deep, and one more.
        {"lists nested 64 deep",                    stream(nestedFractions(31, false)),          S::Ok, 0},
        {"lists nested 65 deep",                    stream(nestedFractions(31, true)),           S::TooDeep,
         kRec + 1 + 5 * 31},
    };
    // clang-format on
}

// Runs every row against the engine; for a refused row the offset must match too, so a rule that
// fires at the wrong byte fails even with the right status.
TEST(MtefV3Bounds, EveryRuleAtItsEdges) {
    const std::vector<BoundsCase> cases = boundsCases();
    for (size_t row = 0; row < cases.size(); ++row) {
        const BoundsCase& c = cases[row];
        const V3StreamCheck result = check(c.stream);
        // The actual status is printed as text next to the row number and name, so a mismatch
        // names what the engine found rather than only its enum value.
        EXPECT_EQ(result.status, c.status)
            << "row " << row << ": " << c.name << " (" << v3StreamStatusText(result.status) << ")";
        // Ok rows carry offset 0 only as filler, hence no comparison for them.
        if (c.status != S::Ok) {
            EXPECT_EQ(result.offset, c.offset) << "row " << row << ": " << c.name;
        }
    }
}

// The tests' own MTEF 3 validator, written apart from the engine, holds the same bounds: it accepts and refuses the
// same rows.
TEST(MtefV3Bounds, TheTestsValidatorAgrees) {
    // Hex text goes to the tests' validator, which returns an empty string when it accepts and a
    // description when it refuses; only acceptance is compared, since the two need not agree on
    // status or offset.
    const std::vector<BoundsCase> cases = boundsCases();
    for (size_t row = 0; row < cases.size(); ++row) {
        const BoundsCase& c = cases[row];
        // The validator runs a second time only to put its description into the failure message.
        EXPECT_EQ(validateMtef3Stream(toHex(c.stream)).empty(), c.status == S::Ok)
            << "row " << row << ": " << c.name << " (" << validateMtef3Stream(toHex(c.stream)) << ")";
    }
}

// Cut short anywhere or with a bit flipped, a sound stream never crashes the check, and the check ends with a
// status and an offset inside the stream.
TEST(MtefV3Bounds, DamagedStreamsEndCleanly) {
    // A fixed seed keeps the flipped bits the same on every run, so a failure can be repeated.
    std::mt19937 random(11);
    const std::vector<BoundsCase> cases = boundsCases();
    for (size_t row = 0; row < cases.size(); ++row) {
        // Only accepted rows are damaged; a refused row is already a failure, and cutting it would
        // prove nothing new.
        if (cases[row].status != S::Ok)
            continue;
        const MtefBytes& whole = cases[row].stream;
        // Each proper prefix, from the empty one up to one byte short, must be refused, with the
        // offset it names no further than the cut; for an empty equation this is every length
        // below kRec + 1.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            // Only the length shrinks; the bytes past the cut stay in memory, so reading beyond
            // cut would go unseen by memory checks here yet shows as an offset above cut.
            const V3StreamCheck result = checkV3Stream(whole.data(), cut);
            EXPECT_NE(result.status, S::Ok) << "row " << row << " cut at " << cut;
            EXPECT_LE(result.offset, cut) << "row " << row << " cut at " << cut;
        }
        // A hundred single-bit flips per accepted row; every status is allowed except NotChecked,
        // since a flip can leave the stream sound, as 41 turning to 40 in a font name does.
        for (int round = 0; round < 100; ++round) {
            MtefBytes damaged = whole;
            // Picks one byte anywhere, headers included, and flips one of its eight bits.
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
            const V3StreamCheck result = check(damaged);
            EXPECT_NE(result.status, S::NotChecked) << "row " << row;
            // The offset may equal the size, as when the check reports truncation at the very end,
            // but never past it.
            EXPECT_LE(result.offset, damaged.size()) << "row " << row;
        }
    }
}
} // namespace
