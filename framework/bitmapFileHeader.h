// The size of a bitmap file, read from its headers before the system is asked to load it. A skin's main.bmp and
// button.bmp come from anywhere (another program, an older version, a hand); the system believes the width and
// height they declare and makes a bitmap of that size, so a few bytes of header can cost gigabytes and seconds (a
// run-length coded bitmap of 20000 x 20000 does, under Wine). Portable: the bytes come from the caller, who reads
// the file's start (buttonStylesWin.cpp). Nothing here looks at the pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// The file header (14 bytes) and the start of the information header up to its width and height: the core header's
// 16-bit pair ends at 22, the newer headers' 32-bit pair at 26.
constexpr size_t kBitmapHeadBytes = 26;

// A skin bitmap wider or higher than this is not taken. The suite's own artwork is at most 878 pixels wide and 489
// high, and the windows show at most 512 x 489 of a background; 4096 leaves any skin that room and bounds a loaded
// bitmap to 64 MB at 32 bits a pixel.
constexpr int32_t kMaxSkinBitmapSide = 4096;

enum class [[nodiscard]] BitmapHeaderStatus : int32_t{
    Ok = 0,              // a bitmap of a size the windows can use; its size is filled
    TooShort = 1,        // fewer bytes than the headers need
    NotABitmap = 2,      // no "BM" signature
    UnknownHeader = 3,   // an information header of a size that no bitmap format has
    EmptyOrNegative = 4, // a width of 0 or less, a height of 0, or a height without an absolute value (INT32_MIN)
    TooLarge = 5,        // wider or higher than kMaxSkinBitmapSide
};

// Width and height in pixels; the height is positive whichever way the rows run.
struct BitmapSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Reads the size that a bitmap file's headers declare from the file's first `length` bytes (kBitmapHeadBytes are
// enough). `size` is filled only with Ok.
BitmapHeaderStatus readBitmapSize(const uint8_t* data, size_t length, BitmapSize& size);
