// The bounds check of MTEF version 3 streams; see mtefV3Bounds.h. The records are read with a stack of open object
// lists instead of recursion, so that no nesting the input may hold reaches the thread's stack.
#include "mtef/mtefV3Bounds.h"

#include "mtef/mtefDispatcher.h"

#include <array>
#include <bitset>
#include <iterator>

namespace {
constexpr size_t kNativeHeaderSize = 28;
constexpr uint8_t kMtefHeader[] = {0x03, 0x01, 0x01, 0x03, 0x0a}; // version 3, Windows, Equation Editor 3.0

// The one tag value MTEF version 3 does not have (version 5's COLOR).
constexpr uint8_t kNoSuchTag = 15;

constexpr uint8_t kNudge = 0x8;
constexpr uint8_t kNullLine = 0x1;        // LINE: no object list
constexpr uint8_t kCharFunction = 0x1;    // CHAR: part of a recognised function name
constexpr uint8_t kCharEmbellished = 0x2; // CHAR: an embellishment list follows

// The option bits each record may carry, by tag: the ones the format gives it that the engine writes (no line
// spacing, no ruler).
constexpr uint8_t kAllowedOptions[16] = {
    0,                                         // END
    kNudge | kNullLine,                        // LINE
    kNudge | kCharFunction | kCharEmbellished, // CHAR
    kNudge,                                    // TMPL
    kNudge,                                    // PILE
    kNudge,                                    // MATRIX
    kNudge,                                    // EMBELL
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0, // RULER, FONT, SIZE, FULL, SUB, SUB2, SYM, SUBSYM
    0, // 15: no such record
};

// What a template may say, by selector: how many variations the format's table gives it (0 up to that less one), and
// the largest template options value it takes (fences their alignment 0-2, integrals fixed or expanding 0-1).
struct TemplateBounds {
    uint8_t variations;
    uint8_t maxOptions;
};
// clang-format off
constexpr TemplateBounds kTemplates[] = {
    // variations  options   selector: template
    {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2},                 // 0-5 angle, parentheses, braces, brackets, bars
    {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2},         // 6-12 floor, ceiling, mixed pairs
    {2, 0}, {2, 0},                                                 // 13, 14 radical, fraction
    {3, 0},                                                         // 15 scripts
    {2, 0}, {2, 0},                                                 // 16, 17 under-bar, over-bar
    {2, 0}, {2, 0}, {2, 0},                                         // 18-20 arrows with text
    {5, 1}, {4, 1}, {4, 1},                                         // 21-23 integrals, limits at the side
    {3, 1}, {2, 1}, {2, 1},                                         // 24-26 integrals, limits above and below
    {1, 0}, {1, 0},                                                 // 27, 28 horizontal braces
    {3, 0}, {2, 0}, {3, 0}, {2, 0}, {3, 0}, {2, 0},                 // 29-34 sums, products, coproducts
    {3, 0}, {2, 0}, {3, 0}, {2, 0},                                 // 35-38 unions, intersections
    {3, 0},                                                         // 39 limit
    {2, 0}, {3, 0},                                                 // 40, 41 long division, slash fraction
    {3, 0}, {3, 0},                                                 // 42, 43 integral-style, sum-style operators
    {3, 0}, {3, 0},                                                 // 44, 45 leading scripts, bra-ket
    {3, 0}, {3, 0},                                                 // 46, 47 arrows under and over
    {1, 0},                                                         // 48 arc
};
// clang-format on

// A character typeface of the style range (128 + style): the format's styles 1-12, and MTEF's expanding (150), marker
// (151) and space (152) typefaces, which the engine writes for fences and arrows, tabs, and spaces.
bool isStyleTypeface(uint8_t typeface) {
    return (typeface >= 129 && typeface <= 140) || (typeface >= 150 && typeface <= 152);
}

// What an open object list may hold.
enum class ListKind : uint8_t {
    Objects,        // any object record
    Embellishments, // a character's EMBELL records
    Matrix,         // a matrix's cells: lines, with size and font records before them
};

struct OpenList {
    ListKind kind = ListKind::Objects;
    uint32_t seen = 0;     // EMBELL records, or cells, so far
    uint32_t expected = 0; // a matrix's rows x columns
};

struct BoundsReader {
    BoundsReader(const uint8_t* stream, size_t streamSize) : data(stream), size(streamSize) {}

    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    V3StreamCheck result;
    std::array<OpenList, kMaxV3Nesting> lists{};
    int32_t open = 0;
    std::bitset<129> fonts; // the typeface numbers (1-128) of the FONT records read so far

    bool fail(V3StreamStatus status, size_t offset) {
        result.status = status;
        result.offset = offset;
        return false;
    }
    bool need(size_t count) {
        if (count > size || pos > size - count)
            return fail(V3StreamStatus::Truncated, size);
        return true;
    }
    bool read(uint8_t& value) {
        if (!need(1))
            return false;
        value = data[pos++];
        return true;
    }
    bool skip(size_t count) {
        if (!need(count))
            return false;
        pos += count;
        return true;
    }
    // A field of one byte, refused with `status` at its own offset unless it lies in [low, high].
    bool field(uint8_t& value, uint8_t low, uint8_t high, V3StreamStatus status) {
        const size_t at = pos;
        return read(value) && ((value >= low && value <= high) || fail(status, at));
    }
    // Opens the object list of the record whose tag byte stands at `at`.
    bool openList(ListKind kind, size_t at, uint32_t expected = 0) {
        if (open == kMaxV3Nesting)
            return fail(V3StreamStatus::TooDeep, at);
        lists[size_t(open++)] = OpenList{kind, 0, expected};
        return true;
    }
};

// dx + 128 and dy + 128; when both bytes are 128, dx and dy follow as 16-bit numbers.
bool readNudge(BoundsReader& r) {
    if (!r.need(2))
        return false;
    const bool longForm = r.data[r.pos] == 128 && r.data[r.pos + 1] == 128;
    return r.skip(longForm ? 6 : 2);
}

// Typeface number, style, and the name up to its zero byte; nothing past kMaxV3FontName + 1 bytes is read.
bool readFont(BoundsReader& r) {
    uint8_t typeface = 0;
    uint8_t style = 0;
    if (!r.field(typeface, 1, 128, V3StreamStatus::FontTypeface) || !r.field(style, 0, 3, V3StreamStatus::FontStyle))
        return false;
    for (size_t length = 0;; ++length) {
        const size_t at = r.pos;
        uint8_t value = 0;
        if (!r.read(value))
            return false;
        if (value == 0) {
            if (length == 0)
                return r.fail(V3StreamStatus::FontName, at);
            r.fonts.set(typeface);
            return true;
        }
        if (value < 0x20 || length == kMaxV3FontName)
            return r.fail(V3StreamStatus::FontName, at);
    }
}

// 101 and an explicit point size; 100, a logical size and a 16-bit delta; or a logical size and delta + 128.
bool readSize(BoundsReader& r) {
    const size_t at = r.pos;
    uint8_t form = 0;
    if (!r.read(form))
        return false;
    if (form == 101) {
        if (!r.need(2))
            return false;
        const uint32_t points = uint32_t(r.data[r.pos]) | uint32_t(r.data[r.pos + 1]) << 8;
        if (points < kMinV3PointSize || points > kMaxV3PointSize)
            return r.fail(V3StreamStatus::PointSize, r.pos);
        return r.skip(2);
    }
    uint8_t logicalSize = form;
    if (form == 100 && !r.field(logicalSize, 0, 6, V3StreamStatus::SizeRecord))
        return false;
    if (logicalSize > 6)
        return r.fail(V3StreamStatus::SizeRecord, at);
    return r.skip(form == 100 ? 2 : 1);
}

bool readTemplate(BoundsReader& r) {
    const size_t at = r.pos;
    uint8_t selector = 0;
    if (!r.read(selector))
        return false;
    if (selector >= std::size(kTemplates))
        return r.fail(V3StreamStatus::TemplateSelector, at);
    const TemplateBounds& bounds = kTemplates[selector];
    uint8_t variation = 0;
    uint8_t options = 0;
    return r.field(variation, 0, uint8_t(bounds.variations - 1), V3StreamStatus::TemplateVariation) &&
           r.field(options, 0, bounds.maxOptions, V3StreamStatus::TemplateOptions);
}

bool readMatrix(BoundsReader& r, size_t at) {
    uint8_t valign = 0, hjust = 0, vjust = 0, rows = 0, columns = 0;
    if (!r.field(valign, 0, 3, V3StreamStatus::MatrixAlignment) ||
        !r.field(hjust, 1, 5, V3StreamStatus::MatrixAlignment) ||
        !r.field(vjust, 0, 3, V3StreamStatus::MatrixAlignment) ||
        !r.field(rows, 1, kMaxV3MatrixLines, V3StreamStatus::MatrixSize) ||
        !r.field(columns, 1, kMaxV3MatrixLines, V3StreamStatus::MatrixSize))
        return false;
    // Two bits for each of the rows + 1 and columns + 1 partition lines, rounded up to whole bytes.
    return r.skip(size_t(rows + 4) / 4 + size_t(columns + 4) / 4) &&
           r.openList(ListKind::Matrix, at, uint32_t(rows) * columns);
}

bool readCharacter(BoundsReader& r, uint8_t options, size_t at) {
    const size_t typefaceAt = r.pos;
    uint8_t typeface = 0;
    if (!r.read(typeface))
        return false;
    const bool known = typeface >= 128 ? isStyleTypeface(typeface) : r.fonts.test(size_t(128 - typeface));
    if (!known)
        return r.fail(V3StreamStatus::CharTypeface, typefaceAt);
    return r.skip(2) && (!(options & kCharEmbellished) || r.openList(ListKind::Embellishments, at));
}

// Whether the open list may hold a record of this tag.
bool placeAllows(const OpenList& list, uint8_t tag) {
    switch (list.kind) {
    case ListKind::Objects:
        return tag != TagEmbellishment;
    case ListKind::Embellishments:
        return tag == TagEnd || tag == TagEmbellishment;
    case ListKind::Matrix:
        return tag == TagEnd || tag == TagLine || (tag >= TagFontStyleDef && tag <= TagSubSym);
    }
    return false;
}

// One record of the innermost open list; an END closes that list.
bool readRecord(BoundsReader& r) {
    const size_t at = r.pos;
    uint8_t head = 0;
    if (!r.read(head))
        return false;
    const uint8_t tag = head & 15;
    const uint8_t options = head >> 4;
    OpenList& list = r.lists[size_t(r.open - 1)];
    if (tag == kNoSuchTag || tag == TagRuler)
        return r.fail(V3StreamStatus::UnknownRecord, at);
    if (!placeAllows(list, tag))
        return r.fail(V3StreamStatus::Misplaced, at);
    if (options & ~kAllowedOptions[tag])
        return r.fail(V3StreamStatus::Options, at);
    if ((options & kNudge) && !readNudge(r))
        return false;
    switch (tag) {
    case TagEnd:
        if (list.kind == ListKind::Matrix && list.seen != list.expected)
            return r.fail(V3StreamStatus::MatrixCells, at);
        --r.open;
        return true;
    case TagLine:
        if (list.kind == ListKind::Matrix && ++list.seen > list.expected)
            return r.fail(V3StreamStatus::MatrixCells, at);
        return (options & kNullLine) || r.openList(ListKind::Objects, at);
    case TagChar:
        return readCharacter(r, options, at);
    case TagTemplate:
        return readTemplate(r) && r.openList(ListKind::Objects, at);
    case TagPile: {
        uint8_t horizontal = 0;
        uint8_t vertical = 0;
        return r.field(horizontal, 1, 5, V3StreamStatus::PileAlignment) &&
               r.field(vertical, 0, 3, V3StreamStatus::PileAlignment) && r.openList(ListKind::Objects, at);
    }
    case TagMatrix:
        return readMatrix(r, at);
    case TagEmbellishment: {
        if (++list.seen > kMaxV3Embellishments)
            return r.fail(V3StreamStatus::Embellishments, at);
        uint8_t kind = 0;
        return r.field(kind, 2, 20, V3StreamStatus::EmbellishmentKind) && r.openList(ListKind::Objects, at);
    }
    case TagFontStyleDef:
        return readFont(r);
    case TagSize:
        return readSize(r);
    default: // FULL, SUB, SUB2, SYM, SUBSYM
        return true;
    }
}

bool readHeaders(BoundsReader& r) {
    if (r.size < kNativeHeaderSize + std::size(kMtefHeader))
        return r.fail(V3StreamStatus::Header, 0);
    const uint8_t* d = r.data;
    const uint32_t cbObject = uint32_t(d[8]) | uint32_t(d[9]) << 8 | uint32_t(d[10]) << 16 | uint32_t(d[11]) << 24;
    // Header length 28, version 0x00020000.
    if (d[0] != kNativeHeaderSize || d[1] != 0 || d[2] != 0 || d[3] != 0 || d[4] != 2 || d[5] != 0)
        return r.fail(V3StreamStatus::Header, 0);
    if (cbObject != r.size - kNativeHeaderSize)
        return r.fail(V3StreamStatus::Header, 8);
    for (size_t i = 0; i < std::size(kMtefHeader); ++i) {
        if (d[kNativeHeaderSize + i] != kMtefHeader[i])
            return r.fail(V3StreamStatus::Header, kNativeHeaderSize + i);
    }
    r.pos = kNativeHeaderSize + std::size(kMtefHeader);
    return true;
}
} // namespace

V3StreamCheck checkV3Stream(const uint8_t* stream, size_t size) {
    BoundsReader r(stream, size);
    if (!readHeaders(r) || !r.openList(ListKind::Objects, r.pos))
        return r.result;
    while (r.open > 0) {
        if (!readRecord(r))
            return r.result;
    }
    if (r.pos != r.size) {
        r.fail(V3StreamStatus::TrailingBytes, r.pos);
        return r.result;
    }
    r.result = {V3StreamStatus::Ok, 0};
    return r.result;
}

const char* v3StreamStatusText(V3StreamStatus status) {
    switch (status) {
    case V3StreamStatus::Ok:
        return "ok";
    case V3StreamStatus::NotChecked:
        return "not checked";
    case V3StreamStatus::Header:
        return "not the Equation Native and MTEF 3 headers the engine writes";
    case V3StreamStatus::Truncated:
        return "the data ends inside a record or an open object list";
    case V3StreamStatus::UnknownRecord:
        return "a record tag the engine does not write";
    case V3StreamStatus::Options:
        return "option bits the record does not take";
    case V3StreamStatus::Misplaced:
        return "a record its object list may not hold";
    case V3StreamStatus::TooDeep:
        return "object lists nested too deep";
    case V3StreamStatus::TrailingBytes:
        return "bytes after the final END";
    case V3StreamStatus::FontTypeface:
        return "a FONT typeface number outside 1-128";
    case V3StreamStatus::FontStyle:
        return "a FONT style outside 0-3";
    case V3StreamStatus::FontName:
        return "a FONT name that is empty, too long or holds a control byte";
    case V3StreamStatus::CharTypeface:
        return "a character typeface that is neither a style nor a font defined before";
    case V3StreamStatus::EmbellishmentKind:
        return "an embellishment kind outside 2-20";
    case V3StreamStatus::Embellishments:
        return "too many embellishments on one character";
    case V3StreamStatus::TemplateSelector:
        return "a template selector that MTEF 3 does not have";
    case V3StreamStatus::TemplateVariation:
        return "a template variation its selector does not have";
    case V3StreamStatus::TemplateOptions:
        return "template options its selector does not take";
    case V3StreamStatus::PileAlignment:
        return "a pile alignment outside the format's values";
    case V3StreamStatus::MatrixAlignment:
        return "a matrix alignment outside the format's values";
    case V3StreamStatus::MatrixSize:
        return "a matrix with too many rows or columns, or none";
    case V3StreamStatus::MatrixCells:
        return "a matrix closed with other than rows x columns lines";
    case V3StreamStatus::SizeRecord:
        return "a size record in none of the format's forms";
    case V3StreamStatus::PointSize:
        return "an explicit point size outside Word's font sizes";
    }
    return "unknown status";
}
