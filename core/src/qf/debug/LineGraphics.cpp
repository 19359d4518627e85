// The developer overlays' line batches: fixed storage filled during a frame,
// drawn and emptied by the flushes.
#include "qf/debug/LineGraphics.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/SystemShutdownItem.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "vectormath/Matrix4.h"

#include <cstring>

namespace qf {
namespace debug {

namespace {

// Set the first time a batch drops a segment; kept for a debugger to read.
bool s_Overflow3D = false;
bool s_Overflow2D = false;

// Both arrays hold four components per vertex, so the same offset, 4 * first, counts floats in the
// positions and bytes in the colours. With first = 6 the segment fills floats 24 to 31 and bytes
// 24 to 31. Nothing here checks the range: the caller must have made sure that vertices first and
// first + 1 fit.
void WriteSegment(::m3g::VertexArray& positions, ::m3g::VertexArray& colours, int first, const float start[4],
                  const float end[4], const Color& colour)
{
    auto* position = static_cast<float*>(positions.GetData()) + 4 * first;
    std::memcpy(position, start, 4 * sizeof(float));
    std::memcpy(position + 4, end, 4 * sizeof(float));
    auto* bytes = static_cast<unsigned char*>(colours.GetData()) + 4 * first;
    // The colour is copied as four raw bytes to both ends, which gives the segment one flat colour
    // and lets Flush2D read it from the first vertex alone.
    std::memcpy(bytes, &colour, 4);
    std::memcpy(bytes + 4, &colour, 4);
}

} // namespace

LineGraphics::LineGraphics(int capacity3D, int capacity2D) : m_Capacity3D(capacity3D), m_Capacity2D(capacity2D)
{
    m_Appearance = new ::m3g::Appearance;
    // The halving rounds down, as the check in DrawLine does: a capacity of 17 gives 8 lines and
    // leaves the last vertex unused.
    m_IndexBuffer3D = new ::m3g::IndexBuffer(::m3g::IndexBuffer::LINES, capacity3D / 2, 0);
    m_IndexBuffer2D = new ::m3g::IndexBuffer(::m3g::IndexBuffer::LINES, capacity2D / 2, 0);
    m_Positions3D = new ::m3g::VertexArray(capacity3D, 4, ::m3g::VertexArray::FLOAT);
    m_Colours3D = new ::m3g::VertexArray(capacity3D, 4, ::m3g::VertexArray::BYTE);
    m_Positions2D = new ::m3g::VertexArray(capacity2D, 4, ::m3g::VertexArray::FLOAT);
    m_Colours2D = new ::m3g::VertexArray(capacity2D, 4, ::m3g::VertexArray::BYTE);
    m_VertexBuffer3D = new ::m3g::VertexBuffer;
    // Scale 1 and no bias leave the positions as they were written. The buffer refers to the same
    // array that DrawLine fills, so appending a segment needs no new binding.
    m_VertexBuffer3D->SetPositions(m_Positions3D.get(), 1.0f, nullptr);
    m_VertexBuffer3D->SetColors(m_Colours3D.get());
    m_VertexBuffer2D = new ::m3g::VertexBuffer;
    m_VertexBuffer2D->SetPositions(m_Positions2D.get(), 1.0f, nullptr);
    m_VertexBuffer2D->SetColors(m_Colours2D.get());

    // Overlay lines blend over the scene and are never hidden by it.
    auto* polygonMode = new ::m3g::PolygonMode;
    polygonMode->SetCulling(::m3g::PolygonMode::CULL_NONE);
    m_Appearance->SetPolygonMode(polygonMode);
    auto* compositingMode = new ::m3g::CompositingMode;
    compositingMode->SetBlending(::m3g::CompositingMode::ALPHA);
    // Blending changes the target's colour while its alpha stays as the scene left it.
    compositingMode->SetAlphaWriteEnable(false);
    compositingMode->SetDepthWriteEnable(false);
    compositingMode->SetDepthTestEnable(false);
    m_Appearance->SetCompositingMode(compositingMode);

    // This camera gets its projection in Flush2D, because the rectangle is not known before then.
    m_Camera2D = new ::m3g::Camera;
}

// Defined here because the header only forward-declares the m3g classes, while releasing the
// members needs their full definitions.
LineGraphics::~LineGraphics() = default;

void LineGraphics::DrawLine(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end,
                            const Color& colour)
{
    // A batch of N vertices holds N / 2 whole segments.
    if (m_VertexCount3D + 2 > m_Capacity3D) {
        s_Overflow3D = true;
        return;
    }
    // The fourth component is 1, which makes each end a point, so that the camera's translation
    // applies to it.
    const float a[4] = {start.getX(), start.getY(), start.getZ(), 1.0f};
    const float b[4] = {end.getX(), end.getY(), end.getZ(), 1.0f};
    WriteSegment(*m_Positions3D, *m_Colours3D, m_VertexCount3D, a, b, colour);
    m_VertexCount3D += 2;
}

void LineGraphics::DrawLine2D(const Vectormath::Aos::Vector2& start, const Vectormath::Aos::Vector2& end,
                              const Color& colour)
{
    if (m_VertexCount2D + 2 > m_Capacity2D) {
        s_Overflow2D = true;
        return;
    }
    const float a[4] = {start.getX(), start.getY(), 0.0f, 1.0f};
    const float b[4] = {end.getX(), end.getY(), 0.0f, 1.0f};
    WriteSegment(*m_Positions2D, *m_Colours2D, m_VertexCount2D, a, b, colour);
    m_VertexCount2D += 2;
}

void LineGraphics::Flush(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (m_VertexCount3D == 0)
        return;
    // The index buffer was built for the full capacity, so it is cut down to the filled part
    // before drawing: 6 vertices make 3 lines. Without this, segments left from earlier frames
    // would be drawn again.
    m_IndexBuffer3D->SetPrimitiveCount(m_VertexCount3D / 2);
    renderer->Render(m_VertexBuffer3D.get(), m_IndexBuffer3D.get(), m_Appearance.get(), 1.0f, nullptr, nullptr);
    // Resetting the count is all the emptying there is; the old vertices stay in the arrays until
    // new segments overwrite them.
    m_VertexCount3D = 0;
}

// The segments are read back from the arrays and passed one by one to the shared sprite batch. The
// rectangle's width and height are divisors below, so neither may be zero when segments are
// waiting.
void LineGraphics::Flush2D(const boost::intrusive_ptr<::m3g::Renderer>& renderer, const BaseRectangle<float>& rect)
{
    // Leaving before the camera is touched means that an empty batch keeps the scene's camera in
    // place.
    if (m_VertexCount2D == 0)
        return;
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector4;
    // Maps the rectangle onto -1..1 both ways, then flips y so that the
    // rectangle's first pixel is the top-left corner.
    const Matrix4 orthographic(Vector4(2.0f / rect.width, 0.0f, 0.0f, 0.0f),
                               Vector4(0.0f, 2.0f / rect.height, 0.0f, 0.0f), Vector4(0.0f, 0.0f, -1.0f, 0.0f),
                               Vector4(-(2.0f * rect.x + rect.width) / rect.width,
                                       -(2.0f * rect.y + rect.height) / rect.height, 0.0f, 1.0f));
    const Matrix4 flip = Matrix4::scale(Vectormath::Aos::Vector3(1.0f, -1.0f, 1.0f));
    // The flip stands on the left, so it acts after the mapping. For a rectangle at 0, 0 of 320 by
    // 480, pixel (0, 0) goes to (-1, -1) and then (-1, 1), and pixel (320, 480) goes to (1, 1) and
    // then (1, -1).
    m_Camera2D->SetGeneric(flip * orthographic);
    renderer->SetCamera(m_Camera2D.get(), nullptr);

    SpriteGraphics& sprites = SpriteGraphics::GetSpriteGraphics();
    sprites.Bind(renderer.get());
    // The sprite batch is shared, so its colour is pushed here and popped after the loop to keep
    // the segments' colours from leaking into later drawing.
    sprites.PushColor();
    const auto* positions = static_cast<const float*>(m_Positions2D->GetData());
    const auto* colours = static_cast<const unsigned char*>(m_Colours2D->GetData());
    for (int v = 0; v < m_VertexCount2D; v += 2) {
        Color colour;
        std::memcpy(&colour, colours + 4 * v, 4);
        sprites.SetColor(colour);
        const float* a = positions + 4 * v;
        // A vertex is four floats, so a[0] and a[1] are the start's x and y, and a[4] and a[5] are
        // the end's; z and w are not needed here.
        sprites.DrawLine(a[0], a[1], a[4], a[5]);
    }
    sprites.PopColor();
    sprites.Unbind();
    m_VertexCount2D = 0;
}

// The static is initialised on the first call, so the arguments of later calls have no effect.
// Callers must not keep the reference beyond the ordered shutdown, which deletes the object.
LineGraphics& LineGraphics::GetLineGraphics(int capacity3D, int capacity2D)
{
    // The item is never deleted; the ordered shutdown deletes the batches it
    // holds, without a message.
    static SystemShutdownPointer<LineGraphics>* s_Item =
        new SystemShutdownPointer<LineGraphics>(new LineGraphics(capacity3D, capacity2D));
    return *s_Item->Get();
}

} // namespace debug
} // namespace qf
