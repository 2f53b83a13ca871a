// Equation object recognition. The OLE1 object header is: OLE version (4 bytes), format id (4), class name length (4),
// the class name with its zero byte (from hex offset 24), topic and item name lengths (4 each, with the names), native
// data size (4), then the native data. Offsets below count hex characters, two a byte.
#include "objects/equationObjectKind.h"

#include "mtef/hexText.h"

#include <cstddef>
#include <cstdint>

namespace {
constexpr size_t kClassNameOffset = 24;

struct ClassNameRow {
    std::string_view classHex; // class name as lowercase hex, with its zero byte where the name is exact
    size_t minLength;          // the shortest \objdata text that can hold the header and some data
    EquationObjectKind kind;
    size_t headerHex;    // hex characters of the header handed to the converter with the native data
    bool officeMathOnly; // recognised only when the job writes Office Math
};

// First match wins.
// clang-format off
constexpr ClassNameRow kClassNames[] = {
    // class hex                                  min  kind             header  office math only
    {"4571756174696f6e00",                        67, ObjectBareMtef,   56,     false}, // "Equation": bare MTEF at 66 lands at 56, where the MTEF stands behind the 28-byte header of the other kinds
    {"4571756174696f6e2e44534d543400",            79, ObjectStorage,    0,      false}, // "Equation.DSMT4"
    {"4d73786d6c322e534158584d4c526561646572",    89, ObjectStorage,    0,      false}, // "Msxml2.SAXXMLReader..." (name of any length)
    {"4571756174696f6e2e3200",                    71, ObjectEquation3,  0,      true},  // "Equation.2"
    {"4571756174696f6e2e3300",                    71, ObjectEquation3,  0,      true},  // "Equation.3"
};
// clang-format on

constexpr std::string_view kMsxmlClassHex = kClassNames[2].classHex;
constexpr size_t kMsxmlNameStart = 62; // the first hex position after the 19 fixed characters of the name
constexpr size_t kLengthsHex = 24;     // the topic and item name lengths and the native data size

// The hex position just after the class name's zero byte. The Msxml2 name may go on ("Msxml2.SAXXMLReader.6.0") up to
// its zero byte; npos when that runs to the end of the text.
size_t classNameEnd(std::string_view hex, const ClassNameRow& row) {
    if (row.classHex != kMsxmlClassHex)
        return kClassNameOffset + row.classHex.size();
    size_t position = kMsxmlNameStart;
    while (hex.size() - position >= 2 && hex.substr(position, 2) != "00")
        position += 2;
    return hex.size() - position >= 2 ? position + 2 : std::string_view::npos;
}

// The native data behind the lengths that follow the class name, as far as its size goes: what stands after it in
// \objdata (the presentation, or anything at all) is never read as part of the equation, whichever the label. An
// embedded object has no topic or item name; one that has either is not read, as every field after them would move.
// Empty when the text ends before the native data.
std::string_view nativeData(std::string_view hex, size_t nameEnd) {
    if (nameEnd == std::string_view::npos || hex.size() <= nameEnd + kLengthsHex)
        return {};
    const char* lengths = hex.data() + nameEnd;
    if (hexLittleEndianValue(lengths, 4) != 0 || hexLittleEndianValue(lengths + 8, 4) != 0)
        return {};
    const uint64_t nativeHex = 2 * hexLittleEndianValue(lengths + 16, 4);
    const size_t start = nameEnd + kLengthsHex;
    const size_t available = hex.size() - start;
    return hex.substr(start, nativeHex < available ? size_t(nativeHex) : available);
}
} // namespace

RecognisedObject recogniseEquationObject(std::string_view hex, bool officeMath) {
    for (const ClassNameRow& row : kClassNames) {
        if (row.officeMathOnly && !officeMath)
            continue;
        if (hex.size() < row.minLength || hex.compare(kClassNameOffset, row.classHex.size(), row.classHex) != 0)
            continue;
        const size_t nameEnd = classNameEnd(hex, row);
        const std::string_view native = nativeData(hex, nameEnd);
        if (native.data() == nullptr)
            return {};
        const size_t start = size_t(native.data() - hex.data()) - row.headerHex;
        return {row.kind, hex.substr(start, row.headerHex + native.size())};
    }
    return {};
}
