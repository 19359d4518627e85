// A rectangle given by its top-left corner and its size, over any number
// type; used wherever the engine places or measures areas of pixels.
#pragma once

namespace qf {

template <typename T>
struct BaseRectangle {
    T x = T();
    T y = T();
    T width = T();
    T height = T();

    bool operator==(const BaseRectangle&) const = default;
};

} // namespace qf
