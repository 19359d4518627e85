// The fitting of a picture into a box.
#include "toolkit/ImageFitting.h"

#include <cmath>

namespace qf::app {

// Works out in floats the size a picture takes and its centred place in the box, and rounds to
// whole pixels only at the end.
BaseRectangle<int> ImageFitting::Fit(const BaseRectangle<int>& box, int imageWidth, int imageHeight, bool scaleToFit)
{
    const float w = static_cast<float>(box.width);
    const float h = static_cast<float>(box.height);
    float iw = static_cast<float>(imageWidth);
    float ih = static_cast<float>(imageHeight);
    if (scaleToFit && (iw > w || ih > h)) {
        const float rx = iw > 0.0f ? w / iw : 1.0f;
        const float ry = ih > 0.0f ? h / ih : 1.0f;
        // The smaller ratio limits the picture: 200 x 100 in a box of 100 x 100 has rx 0.5 and ry
        // 1, so it becomes 100 x 50, placed 25 down.
        if (ry > rx) {
            iw = w;
            ih = ih * rx;
        } else {
            iw = iw * ry;
            ih = h;
        }
    }
    BaseRectangle<int> fitted;
    fitted.x = static_cast<int>(std::floor(static_cast<float>(box.x) + (w - iw) * 0.5f + 0.5f));
    fitted.y = static_cast<int>(std::floor(static_cast<float>(box.y) + (h - ih) * 0.5f + 0.5f));
    fitted.width = static_cast<int>(std::floor(iw + 0.5f));
    fitted.height = static_cast<int>(std::floor(ih + 0.5f));
    return fitted;
}

} // namespace qf::app
