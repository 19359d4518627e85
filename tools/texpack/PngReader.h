// Reads a PNG file into straight (not premultiplied) RGBA pixels, top row
// first, for the content tools; a file that does not read gives the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ztexpack {

struct RgbaPicture {
    int m_Width = 0;
    int m_Height = 0;
    // m_Width x m_Height pixels of red, green, blue and alpha, rows top first.
    std::vector<uint8_t> m_Pixels;
};

// Pictures wider or taller than this are refused before their pixels are
// allocated.
constexpr int kMaxPictureSide = 16384;

// False, with `reason` set, when the file cannot be opened or decoded or the
// picture is larger than kMaxPictureSide.
bool ReadPng(const std::string& path, RgbaPicture& picture, std::string& reason);

} // namespace ztexpack
