// Reads an "Equation Native" stream of MTEF version 3 record by record and stops at the first problem. Recursion
// follows the object lists and is bounded by kMaxMtefListLevel: a list is refused before it is read.
#include "mtefV3Validator.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace testing_support {
namespace {
constexpr size_t kNativeHeaderSize = 28;
constexpr uint8_t kMtef3Header[] = {0x03, 0x01, 0x01, 0x03, 0x0a}; // version 3, Windows, Equation Editor 3.0

// MTEF version 3 record tags.
enum Tag : uint8_t {
    kEndTag = 0,
    kLineTag = 1,
    kCharTag = 2,
    kTmplTag = 3,
    kPileTag = 4,
    kMatrixTag = 5,
    kEmbellTag = 6,
    kRulerTag = 7,
    kFontTag = 8,
    kSizeTag = 9,
    kFullTag = 10, // 10-14: FULL, SUB, SUB2, SYM, SUBSYM
    kSubSymTag = 14,
    kUnknownTag = 15,
};

constexpr uint8_t kOptNudge = 0x08;
constexpr uint8_t kOptNullLine = 0x01;   // LINE
constexpr uint8_t kOptCharEmbell = 0x02; // CHAR
constexpr uint8_t kOptCharAuto = 0x01;   // CHAR: belongs to a recognised function name

// Option bits each tag may carry, by tag. The engine writes no line spacing, ruler or 8-bit position options, and a
// MATRIX no bits but the nudge: MTEF 3 gives its others no meaning.
constexpr uint8_t kAllowedOptions[16] = {
    0,                                         // END
    kOptNudge | kOptNullLine,                  // LINE
    kOptNudge | kOptCharEmbell | kOptCharAuto, // CHAR
    kOptNudge,                                 // TMPL
    kOptNudge,                                 // PILE
    kOptNudge,                                 // MATRIX
    kOptNudge,                                 // EMBELL
    0,                                         // RULER
    0,                                         // FONT
    0,                                         // SIZE
    0,                                         // FULL
    0,                                         // SUB
    0,                                         // SUB2
    0,                                         // SYM
    0,                                         // SUBSYM
    0,                                         // 15 (no such record)
};

// What each MTEF version 3 template holds, by selector: its slots, each a line, and after them at most that many
// characters (fences and bra-kets show one or both of theirs by the variation, integrals one sign for each); how many
// variations it has; and the highest template options it takes (a fence's alignment 0-2, an integral's fixed or
// expanding sign 0-1, nothing for the others).
struct TemplateShape {
    uint8_t slotLines;
    uint8_t maxCharacters;
    uint8_t variations;
    uint8_t maxOptions;
};
// clang-format off
constexpr TemplateShape kTemplateShapes[] = {
    // lines chars variations options     selector: template
    {1, 2, 3, 2}, {1, 2, 3, 2}, {1, 2, 3, 2},              // 0-2 fences: angle, parentheses, braces
    {1, 2, 3, 2}, {1, 2, 3, 2}, {1, 2, 3, 2},              // 3-5 fences: brackets, bars, double bars
    {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2},              // 6-8 floor, ceiling, a mixed fence
    {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2}, // 9-12 the other mixed fences
    {2, 0, 2, 0},                                          // 13 radical: radicand, index
    {2, 0, 2, 0},                                          // 14 fraction
    {2, 0, 3, 0},                                          // 15 scripts: subscript, superscript
    {1, 0, 2, 0}, {1, 0, 2, 0},                            // 16, 17 underbar, overbar
    {1, 1, 2, 0}, {1, 1, 2, 0}, {1, 1, 2, 0},              // 18-20 arrows with text, and their arrow
    {3, 1, 5, 1}, {3, 2, 4, 1}, {3, 3, 4, 1},              // 21-23 integrals, limits at the side: their signs
    {3, 1, 3, 1}, {3, 2, 2, 1}, {3, 3, 2, 1},              // 24-26 integrals, limits above and below
    {2, 1, 1, 0}, {2, 1, 1, 0},                            // 27, 28 braces over and under: text, label, brace
    {3, 1, 3, 0}, {3, 1, 2, 0}, {3, 1, 3, 0},              // 29-31 sum, the same with integral-style limits, product
    {3, 1, 2, 0}, {3, 1, 3, 0}, {3, 1, 2, 0},              // 32-34 the product so, coproduct, the coproduct so
    {3, 1, 3, 0}, {3, 1, 2, 0}, {3, 1, 3, 0}, {3, 1, 2, 0}, // 35-38 union, the union so, intersection, the same so
    {3, 0, 3, 0},                                          // 39 limit: main, lower, upper
    {2, 0, 2, 0}, {2, 0, 3, 0},                            // 40, 41 long division, slash fraction
    {4, 0, 3, 0}, {4, 0, 3, 0},                            // 42, 43 integral-style, sum-style: the sign is a line
    {2, 0, 3, 0},                                          // 44 left scripts
    {2, 3, 3, 0},                                          // 45 bra-ket: bra, ket, angles and bar
    {1, 1, 3, 0}, {1, 1, 3, 0},                            // 46, 47 arrow under, arrow over
    {1, 1, 1, 0},                                          // 48 arc
};
// clang-format on
constexpr uint8_t kIntegralStyleOperator = 42;
constexpr uint8_t kSumStyleOperator = 43;
constexpr uint8_t kSignLine = 4; // the line of an integral-style or sum-style operator that holds its sign

// FONT: a Windows face name holds at most 31 characters before its zero; Equation Editor copies it to the stack.
constexpr size_t kMaxFontNameBytes = 31;
constexpr uint8_t kFirstNameByte = 0x20; // control characters belong in no face name
constexpr uint8_t kMaxFontNumber = 128;  // CHAR records name explicit font n by the typeface byte 128 - n
constexpr uint8_t kMaxFontStyle = 3;     // 1 italic, 2 bold

// SIZE: its first byte picks the form.
constexpr uint8_t kMaxLogicalSize = 6;    // full, subscript, sub-subscript, symbol, sub-symbol, user 1, user 2
constexpr uint8_t kLogicalSizeForm = 100; // then a logical size and a 16-bit delta
constexpr uint8_t kPointSizeForm = 101;   // then a 16-bit size in 32nds of a point
// Word's own font sizes, 1 to 1638 points: nothing outside them reaches Equation Editor from a document.
constexpr uint16_t kMinPointSize = 1 * 32;
constexpr uint16_t kMaxPointSize = 1638 * 32;

constexpr uint8_t kMaxMatrixLines = 31; // rows, and columns: Equation Editor keeps a matrix's layout on its stack
constexpr int kMaxEmbellishments = 4;   // a character's embellishment list

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Reader {
    std::vector<uint8_t> data;
    size_t pos = 0;
    Mtef3Check result;
    bool fontDefined[kMaxFontNumber + 1] = {}; // by typeface number: a FONT record has been read

    bool fail(Mtef3Status status, size_t offset) {
        result.status = status;
        result.offset = offset;
        return false;
    }
    bool need(size_t n) {
        if (n > data.size() || pos > data.size() - n)
            return fail(Mtef3Status::Truncated, data.size());
        return true;
    }
    bool skip(size_t n) {
        if (!need(n))
            return false;
        pos += n;
        return true;
    }
    bool readByte(uint8_t& value) {
        if (!need(1))
            return false;
        value = data[pos++];
        return true;
    }
    // A one-byte field that must lie within lowest..highest; `status` at the field's byte when it does not.
    bool readBounded(uint8_t& value, uint8_t lowest, uint8_t highest, Mtef3Status status) {
        const size_t at = pos;
        if (!readByte(value))
            return false;
        return (value >= lowest && value <= highest) || fail(status, at);
    }
    bool readLe16(uint16_t& value) {
        if (!need(2))
            return false;
        value = uint16_t(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    // A list opened by the record whose tag byte is at `at` stands at `level`.
    bool openList(int level, size_t at) { return level <= kMaxMtefListLevel || fail(Mtef3Status::TooDeep, at); }
};

// Whose object list is read: MTEF 3 lets a template hold only lines (its slots) and its own characters, a line hold
// characters, templates, matrices and piles but no line, and an operator's sign line one character.
enum class ListOwner { Other, Line, Character, SignLine };

// Reads one record that stands in a list at `level`.
// `inCharacter`: the record stands in a character's embellishment list, the one place for an EMBELL.
bool readRecord(Reader& r, int level, bool& wasEnd, ListOwner lineOwner = ListOwner::Line, bool inCharacter = false);

// Records of a list at `level`, up to and including its END.
bool readList(Reader& r, int level, ListOwner owner = ListOwner::Other) {
    int characters = 0;
    int embellishments = 0;
    for (;;) {
        if (!r.need(1))
            return false;
        const uint8_t tag = r.data[r.pos] & 15;
        if (owner == ListOwner::Character && tag != kEndTag && tag != kEmbellTag)
            return r.fail(Mtef3Status::EmbellListRecord, r.pos);
        if (owner == ListOwner::Character && tag == kEmbellTag && ++embellishments > kMaxEmbellishments)
            return r.fail(Mtef3Status::TooManyEmbells, r.pos);
        if (owner == ListOwner::Line && tag == kLineTag)
            return r.fail(Mtef3Status::LineInLine, r.pos);
        if (owner == ListOwner::SignLine && tag != kEndTag && (tag < kFontTag || tag > kSubSymTag) &&
            (tag != kCharTag || ++characters > 1))
            return r.fail(Mtef3Status::OperatorSign, r.pos);
        bool wasEnd = false;
        if (!readRecord(r, level, wasEnd, ListOwner::Line, owner == ListOwner::Character))
            return false;
        if (wasEnd)
            return true;
    }
}

// A template's selector, variation and options, then its object list at level + 1: the slot lines its selector has,
// and after them no more characters than it has. `at` is the template's tag byte.
bool readTemplate(Reader& r, int level, size_t at) {
    uint8_t selector = 0, variation = 0, options = 0;
    const size_t selectorAt = r.pos;
    if (!r.readByte(selector))
        return false;
    if (selector >= std::size(kTemplateShapes))
        return r.fail(Mtef3Status::UnknownSelector, selectorAt);
    const TemplateShape& shape = kTemplateShapes[selector];
    if (!r.readBounded(variation, 0, uint8_t(shape.variations - 1), Mtef3Status::TemplateVariation) ||
        !r.readBounded(options, 0, shape.maxOptions, Mtef3Status::TemplateOptions) || !r.openList(level + 1, at))
        return false;
    const bool signLine = selector == kIntegralStyleOperator || selector == kSumStyleOperator;
    int lines = 0;
    int characters = 0;
    for (;;) {
        if (!r.need(1))
            return false;
        const uint8_t tag = r.data[r.pos] & 15;
        if (tag == kPileTag || tag == kMatrixTag || tag == kTmplTag)
            return r.fail(Mtef3Status::SlotNotLine, r.pos);
        if (tag == kCharTag && ++characters > shape.maxCharacters)
            return r.fail(Mtef3Status::TemplateCharacters, r.pos);
        ListOwner lineOwner = ListOwner::Line;
        if (tag == kLineTag && ++lines == kSignLine && signLine)
            lineOwner = ListOwner::SignLine;
        bool wasEnd = false;
        if (!readRecord(r, level + 1, wasEnd, lineOwner))
            return false;
        if (wasEnd)
            return lines == shape.slotLines || r.fail(Mtef3Status::SlotLines, at);
    }
}

// Nudge: dx + 128 and dy + 128; when both are 128, dx and dy follow as 16-bit numbers.
bool readNudge(Reader& r) {
    if (!r.need(2))
        return false;
    const bool longForm = r.data[r.pos] == 128 && r.data[r.pos + 1] == 128;
    return r.skip(longForm ? 6 : 2);
}

// FONT: typeface number, style, and a face name of 1-31 bytes with its zero. A name without its zero in its first 32
// bytes is refused there: nothing past them is read as a name.
bool readFont(Reader& r) {
    uint8_t number = 0, style = 0;
    if (!r.readBounded(number, 1, kMaxFontNumber, Mtef3Status::FontNumber) ||
        !r.readBounded(style, 0, kMaxFontStyle, Mtef3Status::FontStyle))
        return false;
    for (size_t length = 0;; ++length) {
        const size_t at = r.pos;
        uint8_t value = 0;
        if (!r.readByte(value))
            return false;
        if (value == 0 && length > 0)
            break;
        if (value < kFirstNameByte || length == kMaxFontNameBytes)
            return r.fail(Mtef3Status::FontName, at);
    }
    r.fontDefined[number] = true;
    return true;
}

// A CHAR typeface: a style (128 + 1-12), MTEF's expanding, marker or space typeface (150-152: the marker carries a
// tab), or explicit font n written as 128 - n of a FONT record that stands before it; Equation Editor looks an
// explicit font up among those it has read.
bool knownTypeface(const Reader& r, uint8_t typeface) {
    if (typeface < 128)
        return r.fontDefined[128 - typeface];
    return (typeface >= 129 && typeface <= 140) || (typeface >= 150 && typeface <= 152);
}

// CHAR: typeface, 16-bit character, then the embellishments at level + 1. `at` is the tag byte.
bool readChar(Reader& r, int level, uint8_t options, size_t at) {
    const size_t typefaceAt = r.pos;
    uint8_t typeface = 0;
    if (!r.readByte(typeface))
        return false;
    if (!knownTypeface(r, typeface))
        return r.fail(Mtef3Status::CharTypeface, typefaceAt);
    if (!r.skip(2))
        return false;
    return !(options & kOptCharEmbell) || (r.openList(level + 1, at) && readList(r, level + 1, ListOwner::Character));
}

bool readPile(Reader& r, int level, size_t at) {
    uint8_t halign = 0, valign = 0;
    return r.readBounded(halign, 1, 5, Mtef3Status::PileAlignment) &&
           r.readBounded(valign, 0, 3, Mtef3Status::PileAlignment) && r.openList(level + 1, at) &&
           readList(r, level + 1);
}

// MATRIX: alignments, size, partition lines, then its cells at level + 1. `at` is the tag byte.
bool readMatrix(Reader& r, int level, size_t at) {
    uint8_t valign = 0, hjust = 0, vjust = 0, rows = 0, cols = 0;
    if (!r.readBounded(valign, 0, 3, Mtef3Status::MatrixAlignment) ||
        !r.readBounded(hjust, 1, 5, Mtef3Status::MatrixAlignment) ||
        !r.readBounded(vjust, 0, 3, Mtef3Status::MatrixAlignment) ||
        !r.readBounded(rows, 1, kMaxMatrixLines, Mtef3Status::MatrixSize) ||
        !r.readBounded(cols, 1, kMaxMatrixLines, Mtef3Status::MatrixSize))
        return false;
    // Two bits a partition line, rows + 1 and cols + 1 lines, rounded up to whole bytes.
    if (!r.skip(size_t(rows + 4) / 4 + size_t(cols + 4) / 4) || !r.openList(level + 1, at))
        return false;
    for (int cell = 0; cell < rows * cols; ++cell) {
        // Size and font records may stand before a cell's line: they set the cell's size and are not cells.
        while (r.pos < r.data.size() && (r.data[r.pos] & 15) >= 8 && (r.data[r.pos] & 15) <= 14) {
            bool definitionWasEnd = false;
            if (!readRecord(r, level + 1, definitionWasEnd))
                return false;
        }
        const size_t cellAt = r.pos;
        if (r.pos < r.data.size() && (r.data[r.pos] & 15) != kLineTag && (r.data[r.pos] & 15) != kEndTag)
            return r.fail(Mtef3Status::SlotNotLine, cellAt);
        bool wasEnd = false;
        if (!readRecord(r, level + 1, wasEnd))
            return false;
        if (wasEnd)
            return r.fail(Mtef3Status::MatrixCells, cellAt);
    }
    uint8_t end = 0;
    const size_t endAt = r.pos;
    if (!r.readByte(end))
        return false;
    return end == kEndTag || r.fail(Mtef3Status::MatrixCells, endAt);
}

// SIZE: 101 and a size in 32nds of a point; 100, a logical size and a 16-bit delta; or a logical size and a
// delta + 128 byte. The deltas may be anything.
bool readSizeRecord(Reader& r) {
    const size_t formAt = r.pos;
    uint8_t form = 0;
    if (!r.readByte(form))
        return false;
    if (form == kPointSizeForm) {
        const size_t sizeAt = r.pos;
        uint16_t points = 0;
        if (!r.readLe16(points))
            return false;
        return (points >= kMinPointSize && points <= kMaxPointSize) || r.fail(Mtef3Status::PointSize, sizeAt);
    }
    if (form == kLogicalSizeForm) {
        uint8_t logicalSize = 0;
        return r.readBounded(logicalSize, 0, kMaxLogicalSize, Mtef3Status::LogicalSize) && r.skip(2);
    }
    return (form <= kMaxLogicalSize || r.fail(Mtef3Status::SizeForm, formAt)) && r.skip(1);
}

bool readRecord(Reader& r, int level, bool& wasEnd, ListOwner lineOwner, bool inCharacter) {
    const size_t at = r.pos;
    uint8_t head = 0;
    if (!r.readByte(head))
        return false;
    const uint8_t tag = head & 15;
    const uint8_t options = head >> 4;
    if (tag == kUnknownTag)
        return r.fail(Mtef3Status::UnknownTag, at);
    if (options & ~kAllowedOptions[tag])
        return r.fail(Mtef3Status::UnexpectedOptions, at);
    if ((options & kOptNudge) && !readNudge(r))
        return false;
    uint8_t kind = 0;
    switch (tag) {
    case kEndTag:
        wasEnd = true;
        return true;
    case kLineTag:
        return (options & kOptNullLine) || (r.openList(level + 1, at) && readList(r, level + 1, lineOwner));
    case kCharTag:
        return readChar(r, level, options, at);
    case kTmplTag:
        return readTemplate(r, level, at);
    case kPileTag:
        return readPile(r, level, at);
    case kMatrixTag:
        return readMatrix(r, level, at);
    case kEmbellTag: // embellishment kind, then an object list of its own
        if (!inCharacter)
            return r.fail(Mtef3Status::EmbellOutsideCharacter, at);
        return r.readBounded(kind, 2, 20, Mtef3Status::EmbellKind) && r.openList(level + 1, at) &&
               readList(r, level + 1);
    case kRulerTag: // tab stops Equation Editor would read with no line or pile to set
        return r.fail(Mtef3Status::RulerRecord, at);
    case kFontTag:
        return readFont(r);
    case kSizeTag:
        return readSizeRecord(r);
    default: // FULL, SUB, SUB2, SYM, SUBSYM: the tag alone
        return tag >= kFullTag && tag <= kSubSymTag;
    }
}

bool readHeaders(Reader& r) {
    if (r.data.size() < kNativeHeaderSize)
        return r.fail(Mtef3Status::ShortHeader, r.data.size());
    const std::vector<uint8_t>& d = r.data;
    if (d[0] != kNativeHeaderSize || d[1] != 0)
        return r.fail(Mtef3Status::HeaderLength, 0);
    if (d[2] != 0 || d[3] != 0 || d[4] != 2 || d[5] != 0)
        return r.fail(Mtef3Status::HeaderVersion, 2);
    const uint32_t cbObject = uint32_t(d[8]) | uint32_t(d[9]) << 8 | uint32_t(d[10]) << 16 | uint32_t(d[11]) << 24;
    if (cbObject != d.size() - kNativeHeaderSize)
        return r.fail(Mtef3Status::ObjectSize, 8);
    r.pos = kNativeHeaderSize;
    for (uint8_t expected : kMtef3Header) {
        uint8_t value = 0;
        if (!r.readByte(value))
            return false;
        if (value != expected)
            return r.fail(Mtef3Status::MtefHeader, r.pos - 1);
    }
    return true;
}

bool parseHex(Reader& r, std::string_view hex) {
    r.data.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return r.fail(Mtef3Status::BadHexText, i / 2);
        r.data.push_back(uint8_t(high * 16 + low));
    }
    return hex.size() % 2 == 0 || r.fail(Mtef3Status::BadHexText, hex.size() / 2);
}
} // namespace

Mtef3Check checkMtef3Stream(std::string_view equationNativeHex) {
    Reader r;
    if (!parseHex(r, equationNativeHex) || !readHeaders(r) || !readList(r, 1))
        return r.result;
    if (r.pos != r.data.size()) {
        r.fail(Mtef3Status::TrailingBytes, r.pos);
        return r.result;
    }
    r.result.status = Mtef3Status::Ok;
    return r.result;
}

const char* mtef3StatusText(Mtef3Status status) {
    switch (status) {
    case Mtef3Status::Ok:
        return "ok";
    case Mtef3Status::NotChecked:
        return "not checked";
    case Mtef3Status::BadHexText:
        return "not hex text";
    case Mtef3Status::ShortHeader:
        return "shorter than the 28-byte header";
    case Mtef3Status::HeaderLength:
        return "header length is not 28";
    case Mtef3Status::HeaderVersion:
        return "header version is not 0x00020000";
    case Mtef3Status::ObjectSize:
        return "cbObject is not the MTEF length";
    case Mtef3Status::MtefHeader:
        return "MTEF header is not 03 01 01 03 0a";
    case Mtef3Status::Truncated:
        return "data ends inside a record or an open object list";
    case Mtef3Status::UnknownTag:
        return "record tag 15 is not MTEF version 3";
    case Mtef3Status::UnexpectedOptions:
        return "option bits the record does not take";
    case Mtef3Status::EmbellOutsideCharacter:
        return "EMBELL record outside a character's embellishment list";
    case Mtef3Status::EmbellListRecord:
        return "embellishment list holds a record other than EMBELL";
    case Mtef3Status::MatrixCells:
        return "matrix closed with other than rows x columns cells";
    case Mtef3Status::TooDeep:
        return "object lists nested too deep";
    case Mtef3Status::TrailingBytes:
        return "bytes after the final END";
    case Mtef3Status::SlotNotLine:
        return "template slot or matrix cell that is not a line";
    case Mtef3Status::LineInLine:
        return "line directly inside a line";
    case Mtef3Status::UnknownSelector:
        return "template selector that MTEF version 3 does not have";
    case Mtef3Status::SlotLines:
        return "template with other than its selector's number of slot lines";
    case Mtef3Status::TemplateCharacters:
        return "template with more characters than its selector has";
    case Mtef3Status::OperatorSign:
        return "operator's sign line holding other than one character";
    case Mtef3Status::FontNumber:
        return "font typeface number outside 1-128";
    case Mtef3Status::FontStyle:
        return "font style outside 0-3";
    case Mtef3Status::FontName:
        return "font name empty, with a control character, or longer than 31 bytes";
    case Mtef3Status::CharTypeface:
        return "character typeface neither a style nor a font defined before it";
    case Mtef3Status::EmbellKind:
        return "embellishment kind outside 2-20";
    case Mtef3Status::TooManyEmbells:
        return "character with more than four embellishments";
    case Mtef3Status::PileAlignment:
        return "pile alignment out of range";
    case Mtef3Status::MatrixAlignment:
        return "matrix alignment out of range";
    case Mtef3Status::MatrixSize:
        return "matrix rows or columns outside 1-31";
    case Mtef3Status::SizeForm:
        return "size record whose first byte is not 0-6, 100 or 101";
    case Mtef3Status::LogicalSize:
        return "logical size outside 0-6";
    case Mtef3Status::PointSize:
        return "point size outside 1-1638 points";
    case Mtef3Status::TemplateVariation:
        return "template variation its selector does not have";
    case Mtef3Status::TemplateOptions:
        return "template options its selector does not take";
    case Mtef3Status::RulerRecord:
        return "RULER record";
    }
    return "unknown status";
}

std::string validateMtef3Stream(std::string_view equationNativeHex) {
    const Mtef3Check check = checkMtef3Stream(equationNativeHex);
    if (check.status == Mtef3Status::Ok)
        return {};
    return "byte " + std::to_string(check.offset) + ": " + mtef3StatusText(check.status);
}

} // namespace testing_support
