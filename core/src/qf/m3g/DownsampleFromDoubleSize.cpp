// The 2 x 2 box filter that halves uncompressed images while they are loaded.
#include "qf/m3g/DownsampleFromDoubleSize.h"

#include "microedition/m3g/Image2D.h"

#include <cstddef>

namespace qf {
namespace m3g {

// Walks the destination pixel by pixel, averaging for each channel the four source bytes of the
// matching 2 x 2 block. The buffers belong to the caller, who must size both.
void DownsampleFromDoubleSize(unsigned char* destination, const unsigned char* source, int width, int height,
                              int format)
{
    if (width < 1 || height < 1)
        return;
    const int code = format & ~::m3g::Image2D::FLAG_BASE_LEVEL_ONLY;
    const size_t b = code == ::m3g::Image2D::RGB ? 3 : 4;
    // Bytes in one destination row; a source row is twice that, and each output row advances the
    // source by two rows.
    const size_t row = static_cast<size_t>(::m3g::Image2D::GetDataSizeForFormat(code, width, 1));
    const size_t sourceRow = 2 * row;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const unsigned char* top = source + 2 * y * sourceRow;
        const unsigned char* bottom = top + sourceRow;
        unsigned char* out = destination + y * row;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            for (size_t c = 0; c < b; ++c) {
                const unsigned sum = top[2 * x * b + c] + top[(2 * x + 1) * b + c] + bottom[2 * x * b + c] +
                                     bottom[(2 * x + 1) * b + c];
                // The sum is at most 4 x 255 = 1020, and 1020 >> 2 = 255 still fits a byte.
                out[x * b + c] = static_cast<unsigned char>(sum >> 2);
            }
        }
    }
}

} // namespace m3g
} // namespace qf
