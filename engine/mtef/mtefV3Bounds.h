// The last check of an MTEF version 3 "Equation Native" stream before it leaves the engine: every field of every
// record within the values the MTEF 3 format description lists for it, and within the bounds set here where the
// description leaves a field open. Equation Editor 3.x is not forgiving of MTEF with errors, and its FONT and MATRIX
// parsing is where it has been attacked; a stream that fails here is neither written into the document nor handed to
// its server, and the object stays as it was. The structure is read only as far as the fields need (complete
// records, lists closed by END, a matrix's cells); which slots a template holds is the writer's concern.
#pragma once

#include <cstddef>
#include <cstdint>

// Object lists nested deeper than this, the top-level list counting as the first, are refused. The deepest real
// equation of the test data nests 12 lists, and a continued fraction ten levels deep about 22 (two for each fraction:
// its own list and its slot's line); 64 leaves room for deep hand-made equations while keeping Equation Editor's
// recursive reading short.
constexpr int32_t kMaxV3Nesting = 64;
// A Windows font face name holds at most 31 characters before its zero (LF_FACESIZE).
constexpr size_t kMaxV3FontName = 31;
// Real equations carry one mark on a character (every real object of the test data); a prime, an accent and a strike
// together are three. Four keeps any such combination and nothing like the thousands a crafted list can hold.
constexpr uint32_t kMaxV3Embellishments = 4;
// Rows and columns of a matrix. The format sets no maximum; the largest real matrix of the test data is 8 x 8, and
// Equation Editor's own dialog offers far fewer than 31.
constexpr uint8_t kMaxV3MatrixLines = 31;
// An explicit point size, in 32nds of a point: Word's own font sizes, 1 to 1638 points. No equation in a document is
// set outside them.
constexpr uint32_t kMinV3PointSize = 1 * 32;
constexpr uint32_t kMaxV3PointSize = 1638 * 32;

enum class [[nodiscard]] V3StreamStatus{
    Ok = 0,
    NotChecked,        // the check has not run
    Header,            // not the 28-byte header and MTEF header the engine writes, or cbObject is not the MTEF length
    Truncated,         // the data ends inside a record or before the END of an open list; offset: the data's end
    UnknownRecord,     // tag 15, or a RULER, which nothing the engine writes announces; offset: the tag byte
    Options,           // option bits the record does not take; offset: the tag byte
    Misplaced,         // a record its list may not hold: other than EMBELL in a character's embellishment list, an
                       // EMBELL outside one, or other than a line, size or font record among a matrix's cells
    TooDeep,           // an object list nested deeper than kMaxV3Nesting; offset: the tag byte that opens it
    TrailingBytes,     // bytes after the END of the top-level list; offset: the first of them
    FontTypeface,      // a FONT typeface number outside 1-128; offset: that byte
    FontStyle,         // a FONT style outside 0-3; offset: that byte
    FontName,          // a FONT name that is empty, longer than kMaxV3FontName or holds a byte below 0x20; offset: the
                       // byte that breaks it
    CharTypeface,      // a CHAR typeface that is no style the format lists (129-140) nor MTEF's expanding, marker
                       // or space typeface (150-152), or an explicit font no earlier FONT record defines; offset: that
                       // byte
    EmbellishmentKind, // an EMBELL kind outside 2-20; offset: that byte
    Embellishments,    // more than kMaxV3Embellishments on one character; offset: the tag byte of the one too many
    TemplateSelector,  // a TMPL selector above 48; offset: that byte
    TemplateVariation, // a variation the selector does not have; offset: that byte
    TemplateOptions,   // template options the selector does not take; offset: that byte
    PileAlignment,     // a PILE alignment outside 1-5 (horizontal) or 0-3 (vertical); offset: that byte
    MatrixAlignment,   // a MATRIX valign or v_just outside 0-3, or h_just outside 1-5; offset: that byte
    MatrixSize,        // MATRIX rows or columns outside 1 to kMaxV3MatrixLines; offset: that byte
    MatrixCells,       // a matrix with other than rows x columns lines; offset: the line too many, or the END of a
                       // matrix short of lines
    SizeRecord,        // a SIZE record in none of the format's three forms, or a logical size above 6; offset: the
                       // byte that breaks it
    PointSize,         // an explicit point size outside kMinV3PointSize-kMaxV3PointSize; offset: its first byte
};

// The result of a check: failure until it has run; the offset counts bytes of the whole stream, header included.
struct V3StreamCheck {
    V3StreamStatus status = V3StreamStatus::NotChecked;
    size_t offset = 0;
};

// Checks a whole "Equation Native" stream: the 28-byte header, the MTEF header and the records.
V3StreamCheck checkV3Stream(const uint8_t* stream, size_t size);

const char* v3StreamStatusText(V3StreamStatus status);
