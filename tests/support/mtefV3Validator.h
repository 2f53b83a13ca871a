// Checks an Equation Editor 3.x "Equation Native" stream, given as hex text, as the engine writes it: the 28-byte
// header with its cbObject, the MTEF version 3 header 03 01 01 03 0a, and a record list in the nibble layout (tag
// in the low four bits, options in the high four) in which every record is complete, carries only the option bits
// it takes, and every object list is closed by END. MTEF 3's shape is kept: the slots of a template and the cells of
// a matrix are lines (a pile, matrix or template there is wrapped in one), and no line stands directly inside a
// line, which readers take for a line break. Equation Editor pairs a template's slots with its lines one by one and
// takes the records after them for the template's characters, so every template holds as many lines as its
// selector has slots and no more characters than it has; the sign of an integral-style or sum-style operator is a
// line of its own holding one character, as MathType writes it.
//
// Equation Editor 3.x trusts its input (a long font name or a large matrix overruns its stack), so every field with
// a range is held to it: FONT records (typeface number 1-128, style 0-3, a name of 1-31 bytes from 0x20 up and its
// zero), character typefaces (the styles 129-140 and 150-152, or an explicit font that a FONT record before it
// defines), embellishment kinds and at most four embellishments a character, pile and matrix alignments, matrices of
// 1-31 rows and columns, the three forms of SIZE, template variations and options by selector, no RULER record, and
// object lists nested at most kMaxMtefListLevel deep. Character codes are not checked.
//
// A problem's offset is the byte offset in the whole stream (the 28 header bytes included) of the field at fault, as
// each status says: for a field's value its own byte (the first of a 16-bit value), for a whole record its tag byte.
// The engine makes the same check of what it writes; this one is written apart from it, so that a slip in one shows
// against the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testing_support {

// The top-level object list is level 1, and each list a record opens (a non-null LINE, a TMPL, PILE, MATRIX or EMBELL,
// a character's embellishment list) one level deeper than the list the record stands in. The deepest real object
// nests 11-12 lists and a continued fraction ten levels deep about 22; 64 leaves room for deep hand-made equations
// while it keeps Equation Editor's recursion over the lists short.
constexpr int kMaxMtefListLevel = 64;

enum class Mtef3Status {
    Ok = 0,
    NotChecked,             // the check has not run
    BadHexText,             // odd length, or a character that is not a hex digit
    ShortHeader,            // fewer than the 28 header bytes
    HeaderLength,           // the header length field is not 28
    HeaderVersion,          // the header version is not 0x00020000
    ObjectSize,             // cbObject is not the number of MTEF bytes after the header
    MtefHeader,             // the MTEF header is not 03 01 01 03 0a; the offset is the first byte that differs
    Truncated,              // the data ends inside a record or before the END of an open list; the offset is its end
    UnknownTag,             // tag 15, which MTEF version 3 does not have
    UnexpectedOptions,      // option bits that the record does not take; the offset is the tag byte
    EmbellOutsideCharacter, // an EMBELL record anywhere but in a character's embellishment list; the offset is its tag
    EmbellListRecord,       // a character's embellishment list holds a record other than EMBELL; the offset is its tag
    MatrixCells,            // a matrix closed with other than rows x columns cells
    TooDeep,                // a list at a level beyond kMaxMtefListLevel; the offset is the tag byte that opens it
    TrailingBytes,          // bytes after the END of the top-level list
    SlotNotLine,            // a pile, matrix or template as a template's slot, or anything but a line as a matrix cell
    LineInLine,             // a LINE record directly in a line's object list
    UnknownSelector,        // a template selector that MTEF version 3 does not have; the offset is the selector byte
    SlotLines,          // a template with other than its selector's number of slot lines; the offset is its tag byte
    TemplateCharacters, // a template with more characters than its selector has; the offset is the one too many
    OperatorSign,       // an operator's sign line holding a record other than one character and size or font records
    FontNumber,         // a FONT record's typeface number outside 1-128; the offset is that byte
    FontStyle,          // a FONT record's style outside 0-3; the offset is that byte
    FontName,           // an empty font name, one with a byte below 0x20, or one of 32 bytes or more; the offset is
                        // its zero, that byte, or the 32nd byte, where the zero should have stood
    CharTypeface,       // a CHAR typeface that is no style (129-140, 150-152) nor a font defined before it; the
                        // offset is the typeface byte
    EmbellKind,         // an EMBELL kind outside 2-20; the offset is the kind byte
    TooManyEmbells,     // a character with more than four embellishments; the offset is the fifth one's tag byte
    PileAlignment,      // a PILE's horizontal alignment outside 1-5 or vertical outside 0-3; the offset is that byte
    MatrixAlignment,    // a MATRIX's valign or v_just outside 0-3, or h_just outside 1-5; the offset is that byte
    MatrixSize,         // a MATRIX with rows or columns outside 1-31; the offset is that byte
    SizeForm,           // a SIZE record whose first byte is none of 0-6, 100 and 101; the offset is that byte
    LogicalSize,        // a SIZE record 100 with a logical size outside 0-6; the offset is the logical size byte
    PointSize,          // a SIZE record 101 with a size outside 32-52416 32nds of a point; the offset is its first byte
    TemplateVariation,  // a variation at or past its selector's count; the offset is the variation byte
    TemplateOptions,    // template options the selector does not take; the offset is the options byte
    RulerRecord,        // a RULER record, which nothing the engine writes announces; the offset is its tag byte
};

struct Mtef3Check {
    Mtef3Status status = Mtef3Status::NotChecked;
    size_t offset = 0; // byte offset in the stream, the 28 header bytes included
};

Mtef3Check checkMtef3Stream(std::string_view equationNativeHex);
const char* mtef3StatusText(Mtef3Status status);

// "" when the stream is valid, else a message with the byte offset of the first problem.
std::string validateMtef3Stream(std::string_view equationNativeHex);

} // namespace testing_support
