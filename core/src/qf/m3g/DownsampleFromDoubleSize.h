// Halving of uncompressed RGB and RGBA pixels while scene files are loaded:
// each destination pixel is the rounded-down average of a 2 x 2 source block.
#pragma once

namespace qf {
namespace m3g {

// Writes a `width` x `height` image of the format (bit 15 ignored; 3 bytes a
// pixel for RGB, else 4) from a source of twice that width and height.
// Nothing is written when either size is below 1.
void DownsampleFromDoubleSize(unsigned char* destination, const unsigned char* source, int width, int height,
                              int format);

} // namespace m3g
} // namespace qf
