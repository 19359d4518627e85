// Where a picture goes in a box: centred at whole pixels and, when asked,
// shrunk to fit with its aspect kept; never enlarged. Thumbnails and list
// item pictures share it.
#pragma once

#include "qf/BaseRectangle.h"

namespace qf::app {

class ImageFitting {
public:
    static BaseRectangle<int> Fit(const BaseRectangle<int>& box, int imageWidth, int imageHeight, bool scaleToFit);
};

} // namespace qf::app
