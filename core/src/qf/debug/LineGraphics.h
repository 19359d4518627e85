// Coloured line segments for developer overlays, collected during a frame and
// drawn in one go: a world-space batch through the renderer's camera and a
// screen-space batch through the sprite batch.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/BaseRectangle.h"
#include "qf/math/Color.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector3.h"

#include <boost/intrusive_ptr.hpp>

namespace m3g {
class Appearance;
class Camera;
class IndexBuffer;
class Renderer;
class VertexArray;
class VertexBuffer;
} // namespace m3g

namespace qf {
namespace debug {

class LineGraphics {
public:
    // Capacities are in vertices; a segment takes two.
    LineGraphics(int capacity3D, int capacity2D);
    ~LineGraphics();
    LineGraphics(const LineGraphics&) = delete;
    LineGraphics& operator=(const LineGraphics&) = delete;

    // Appends a world-space segment; dropped when the batch is full.
    void DrawLine(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end, const Color& colour);
    // Appends a segment in pixels; dropped when the batch is full.
    void DrawLine2D(const Vectormath::Aos::Vector2& start, const Vectormath::Aos::Vector2& end,
                    const Color& colour);

    // Draws the world-space batch with the renderer's current camera and
    // empties it.
    void Flush(const boost::intrusive_ptr<::m3g::Renderer>& renderer);
    // Draws the screen-space batch in the pixel space of `rect` (top-left at
    // (rect.x, rect.y), y down) and empties it. The renderer keeps the 2D
    // camera afterwards.
    void Flush2D(const boost::intrusive_ptr<::m3g::Renderer>& renderer, const BaseRectangle<float>& rect);

    // The process-wide instance; the first call's capacities win.
    static LineGraphics& GetLineGraphics(int capacity3D, int capacity2D);

    int GetCapacity3D() const { return m_Capacity3D; }
    int GetCapacity2D() const { return m_Capacity2D; }
    int GetVertexCount3D() const { return m_VertexCount3D; }
    int GetVertexCount2D() const { return m_VertexCount2D; }
    ::m3g::Appearance* GetAppearance() const { return m_Appearance.get(); }
    ::m3g::Camera* GetCamera2D() const { return m_Camera2D.get(); }

private:
    midp::ReferenceCountedPointer<::m3g::Appearance> m_Appearance;
    midp::ReferenceCountedPointer<::m3g::VertexBuffer> m_VertexBuffer3D;
    midp::ReferenceCountedPointer<::m3g::IndexBuffer> m_IndexBuffer3D;
    midp::ReferenceCountedPointer<::m3g::VertexArray> m_Positions3D;
    midp::ReferenceCountedPointer<::m3g::VertexArray> m_Colours3D;
    int m_Capacity3D;
    int m_VertexCount3D = 0;
    midp::ReferenceCountedPointer<::m3g::VertexBuffer> m_VertexBuffer2D;
    midp::ReferenceCountedPointer<::m3g::IndexBuffer> m_IndexBuffer2D;
    midp::ReferenceCountedPointer<::m3g::VertexArray> m_Positions2D;
    midp::ReferenceCountedPointer<::m3g::VertexArray> m_Colours2D;
    int m_Capacity2D;
    int m_VertexCount2D = 0;
    midp::ReferenceCountedPointer<::m3g::Camera> m_Camera2D;
};

} // namespace debug
} // namespace qf
