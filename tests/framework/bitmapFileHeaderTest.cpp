// The size a bitmap file declares, read from its headers before a skin bitmap is loaded: both header layouts, rows
// that run either way, the bounds of what a window of the suite uses, and heads that are cut short or no bitmap's.
// Runs natively and under Wine.
#include "bitmapFileHeader.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <vector>

namespace {
// The first bytes of a bitmap file: "BM", the file header's other fields zero, then the information header's size,
// width and height (16-bit fields for the 12-byte core header, 32-bit ones otherwise), cut to `length` bytes.
std::vector<uint8_t> bitmapHead(uint32_t headerSize, int32_t width, int32_t height, size_t length = 26) {
    std::vector<uint8_t> bytes(14, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    const auto append = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    append(headerSize, 4);
    const int fieldBytes = headerSize == 12 ? 2 : 4;
    append(uint32_t(width), fieldBytes);
    append(uint32_t(height), fieldBytes);
    bytes.resize(length, 0);
    return bytes;
}

std::vector<uint8_t> withSignature(std::vector<uint8_t> head, char first, char second) {
    head[0] = uint8_t(first);
    head[1] = uint8_t(second);
    return head;
}

TEST(BitmapFileHeader, DeclaredSizes) {
    constexpr auto kOk = BitmapHeaderStatus::Ok;
    constexpr auto kLarge = BitmapHeaderStatus::TooLarge;
    constexpr auto kEmpty = BitmapHeaderStatus::EmptyOrNegative;
    const struct {
        std::vector<uint8_t> head;
        BitmapHeaderStatus status;
        int32_t width, height; // with Ok
    } cases[] = {
        // head, status, width and height
        {bitmapHead(40, 512, 453), kOk, 512, 453},     // the library's background
        {bitmapHead(40, 878, 78), kOk, 878, 78},       // its button strip
        {bitmapHead(124, 512, 489), kOk, 512, 489},    // a V5 header
        {bitmapHead(108, 900, 80), kOk, 900, 80},      // a V4 header
        {bitmapHead(12, 512, 489), kOk, 512, 489},     // the core header's 16-bit fields
        {bitmapHead(40, 900, -80), kOk, 900, 80},      // rows from the top down
        {bitmapHead(40, 4096, 4096), kOk, 4096, 4096}, // the bounds
        {bitmapHead(40, 4096, -4096), kOk, 4096, 4096},
        {bitmapHead(40, 4097, 80), kLarge, 0, 0},
        {bitmapHead(40, 80, 4097), kLarge, 0, 0},
        {bitmapHead(40, 80, -4097), kLarge, 0, 0},
        {bitmapHead(40, 20000, 20000), kLarge, 0, 0}, // a few bytes of run-length code that unpack to gigabytes
        {bitmapHead(40, INT_MAX, INT_MAX), kLarge, 0, 0},
        {bitmapHead(12, 65535, 65535), kLarge, 0, 0}, // the core header's largest
        {bitmapHead(12, 4097, 1), kLarge, 0, 0},
        {bitmapHead(40, 0, 80), kEmpty, 0, 0},
        {bitmapHead(40, 900, 0), kEmpty, 0, 0},
        {bitmapHead(40, -900, 80), kEmpty, 0, 0},
        {bitmapHead(40, INT_MIN, 80), kEmpty, 0, 0},
        {bitmapHead(40, 900, INT_MIN), kEmpty, 0, 0}, // a height without an absolute value
        {bitmapHead(12, 0, 80), kEmpty, 0, 0},
        {bitmapHead(16, 900, 80), BitmapHeaderStatus::UnknownHeader, 0, 0}, // OS/2's short header
        {bitmapHead(39, 900, 80), BitmapHeaderStatus::UnknownHeader, 0, 0},
        {bitmapHead(125, 900, 80), BitmapHeaderStatus::UnknownHeader, 0, 0},
        {bitmapHead(0xFFFFFFFF, 900, 80), BitmapHeaderStatus::UnknownHeader, 0, 0},
        {bitmapHead(40, 900, 80, 25), BitmapHeaderStatus::TooShort, 0, 0}, // the height's last byte missing
        {bitmapHead(12, 900, 80, 21), BitmapHeaderStatus::TooShort, 0, 0},
        {bitmapHead(12, 900, 80, 22), kOk, 900, 80},                       // all a core header needs
        {bitmapHead(40, 900, 80, 17), BitmapHeaderStatus::TooShort, 0, 0}, // not even the header's size
        {{}, BitmapHeaderStatus::TooShort, 0, 0},
        {withSignature(bitmapHead(40, 900, 80), 'M', 'B'), BitmapHeaderStatus::NotABitmap, 0, 0},
        {withSignature(bitmapHead(40, 900, 80), 'B', 'A'), BitmapHeaderStatus::NotABitmap, 0, 0}, // an OS/2 array
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        BitmapSize size;
        const std::vector<uint8_t>& head = cases[row].head;
        EXPECT_EQ(readBitmapSize(head.data(), head.size(), size), cases[row].status) << "row " << row;
        EXPECT_EQ(size.width, cases[row].width) << "row " << row;
        EXPECT_EQ(size.height, cases[row].height) << "row " << row;
    }
}
} // namespace
