// Places rectangles of given sizes inside one fixed area without overlap
// (for example glyph images inside a texture page). Single rectangles are
// never moved or freed; the whole area is cleared at once.
#pragma once

#include "qf/BaseRectangle.h"

namespace qf {

class BoxAllocator {
public:
    // A region of the area: a leaf (free or holding one rectangle) or a
    // region split into exactly two sub-regions.
    class Node {
    public:
        Node(int x, int y, int width, int height);
        virtual ~Node();

        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // Places a width x height rectangle in this region; null when it
        // fits nowhere inside.
        Node* Insert(int width, int height);
        // Destroys both sub-regions, making this a free leaf again.
        void Clear();

        Node* m_First = nullptr;
        Node* m_Second = nullptr;
        int m_X;
        int m_Y;
        int m_Width;
        int m_Height;
        bool m_Used = false;
    };

    BoxAllocator(int width, int height);

    BoxAllocator(const BoxAllocator&) = delete;
    BoxAllocator& operator=(const BoxAllocator&) = delete;

    // Places a rectangle of exactly width x height; on success writes it to
    // `out` and returns true, otherwise returns false and leaves `out` alone.
    bool Alloc(int width, int height, BaseRectangle<int>& out);
    // Empties the whole area.
    void Clear();

private:
    Node m_Root;
};

} // namespace qf
