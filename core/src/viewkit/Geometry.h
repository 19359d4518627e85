// The view kit's plain geometry: points, sizes and rectangles in view points
// (y down), and the affine transform a view draws with about its centre.
#pragma once

#include <cmath>

namespace qf::ui {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    bool operator==(const Rect&) const = default;

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    // Half-open: the right and bottom edges are outside.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
};

inline Rect MakeRect(float x, float y, float width, float height)
{
    return Rect{Point{x, y}, Size{width, height}};
}

// A translation, a scale and a rotation (radians, turning as the scene's
// nodes turn), applied about the view's centre in that order: scale, rotate,
// translate. The scene's nodes draw exactly these three.
struct AffineTransform {
    float tx = 0.0f;
    float ty = 0.0f;
    float sx = 1.0f;
    float sy = 1.0f;
    float rotation = 0.0f;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform Identity() { return {}; }
    static AffineTransform MakeTranslation(float x, float y) { return {x, y, 1.0f, 1.0f, 0.0f}; }
    static AffineTransform MakeScale(float x, float y) { return {0.0f, 0.0f, x, y, 0.0f}; }
    static AffineTransform MakeRotation(float radians) { return {0.0f, 0.0f, 1.0f, 1.0f, radians}; }
    bool isIdentity() const { return *this == AffineTransform{}; }
};

} // namespace qf::ui
