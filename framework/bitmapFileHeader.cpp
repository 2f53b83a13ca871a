// The size a bitmap file declares. See bitmapFileHeader.h.
#include "bitmapFileHeader.h"

namespace {
// Where the fields stand, counted from the start of the file (the file header is 14 bytes).
constexpr size_t kInfoHeaderSizeAt = 14;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt16 = 20; // BITMAPCOREHEADER: 16-bit width and height
constexpr size_t kHeightAt32 = 22; // BITMAPINFOHEADER and its successors: 32-bit width and height
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestHeaderSize = 124; // BITMAPV5HEADER

uint32_t readU16(const uint8_t* data, size_t at) {
    return uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8);
}
uint32_t readU32(const uint8_t* data, size_t at) {
    return readU16(data, at) | (readU16(data, at + 2) << 16);
}
} // namespace

BitmapHeaderStatus readBitmapSize(const uint8_t* data, size_t length, BitmapSize& size) {
    if (data == nullptr || length < kInfoHeaderSizeAt + 4)
        return BitmapHeaderStatus::TooShort;
    if (data[0] != 'B' || data[1] != 'M')
        return BitmapHeaderStatus::NotABitmap;
    const uint32_t headerSize = readU32(data, kInfoHeaderSizeAt);
    int64_t width = 0;
    int64_t height = 0;
    if (headerSize == kCoreHeaderSize) {
        if (length < kHeightAt16 + 2)
            return BitmapHeaderStatus::TooShort;
        width = readU16(data, kWidthAt);
        height = readU16(data, kHeightAt16);
    } else if (headerSize >= kInfoHeaderSize && headerSize <= kLargestHeaderSize) {
        if (length < kHeightAt32 + 4)
            return BitmapHeaderStatus::TooShort;
        // Signed fields: a negative height means the rows run from the top down.
        width = int32_t(readU32(data, kWidthAt));
        height = int32_t(readU32(data, kHeightAt32));
        if (height == INT32_MIN)
            return BitmapHeaderStatus::EmptyOrNegative;
        height = height < 0 ? -height : height;
    } else {
        return BitmapHeaderStatus::UnknownHeader;
    }
    if (width <= 0 || height <= 0)
        return BitmapHeaderStatus::EmptyOrNegative;
    if (width > kMaxSkinBitmapSide || height > kMaxSkinBitmapSide)
        return BitmapHeaderStatus::TooLarge;
    size.width = int32_t(width);
    size.height = int32_t(height);
    return BitmapHeaderStatus::Ok;
}
