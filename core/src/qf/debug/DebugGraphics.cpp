// The debug shape batch: shapes become world-space lines and labels, and the
// flush projects them to pixels and draws them through the sprite batch.
#include "qf/debug/DebugGraphics.h"

#include "microedition/m3g/Transform.h"
#include "qf/BaseRectangle.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

namespace qf {
namespace debug {

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector4;

// Clip-space points in front of the camera have z + w >= 0; a small margin
// keeps the divide by w away from zero.
constexpr float kNearMargin = 1e-6f;

// Zero on the near plane, where z = -w, and positive in front of it. Clip coordinates are linear,
// so the value changes evenly along a segment, and the cut below can interpolate on it.
float NearDistance(const Vector4& clip)
{
    return clip.getZ() + clip.getW();
}

// Cuts the clip-space segment to the part in front of the near plane; false
// when none of it is.
bool ClipToNearPlane(Vector4& a, Vector4& b)
{
    // At most one end moves, to the point where the distance equals the margin. With da = -1 and
    // db = 3, a moves about a quarter of the way towards b. The divisor cannot be 0, as the two
    // distances lie on opposite sides of the margin.
    const float da = NearDistance(a);
    const float db = NearDistance(b);
    if (da < kNearMargin && db < kNearMargin)
        return false;
    if (da < kNearMargin)
        a = a + (b - a) * ((kNearMargin - da) / (db - da));
    else if (db < kNearMargin)
        b = b + (a - b) * ((kNearMargin - db) / (da - db));
    // A large z can make z + w positive while w is not, so w is checked separately before Flush
    // divides by it.
    return a.getW() > 0.0f && b.getW() > 0.0f;
}

} // namespace

DebugGraphics::DebugGraphics() : m_Font(IFont::CreateDefaultFont(10.0f)) {}

DebugGraphics::~DebugGraphics() = default;

// Queues the transform's three axes from its origin: x red, y green, z blue. The ends go through
// the whole matrix, so its scale shows in their length.
void DebugGraphics::DrawTransform(const Matrix4& transform, float length)
{
    auto at = [&](float x, float y, float z) {
        const Vector4 p = transform * Vector4(x, y, z, 1.0f);
        // Dividing by w stores points with w = 1 even when the matrix is a projection.
        return p / p.getW();
    };
    const Vector4 origin = at(0, 0, 0);
    m_Lines.push_back(Line{origin, at(length, 0, 0), Color::RED, 0});
    m_Lines.push_back(Line{origin, at(0, length, 0), Color::GREEN, 0});
    m_Lines.push_back(Line{origin, at(0, 0, length), Color::BLUE, 0});
}

// Queues a cross of three lines through the position. The size is the full length of each line, so
// a size of 2 reaches 1 to either side.
template <typename T>
void DebugGraphics::DrawMarker(const T& position, const Color& colour, float size)
{
    const float h = size * 0.5f;
    const float x = position.getX(), y = position.getY(), z = position.getZ();
    m_Lines.push_back(Line{Vector4(x - h, y, z, 1.0f), Vector4(x + h, y, z, 1.0f), colour, 0});
    m_Lines.push_back(Line{Vector4(x, y - h, z, 1.0f), Vector4(x, y + h, z, 1.0f), colour, 0});
    m_Lines.push_back(Line{Vector4(x, y, z - h, 1.0f), Vector4(x, y, z + h, 1.0f), colour, 0});
}

template <typename T>
void DebugGraphics::DrawAABB(const T& minimum, const T& maximum, const Color& colour)
{
    // Index 0 is the minimum and 1 the maximum on each axis, so a corner is a choice of three
    // indices. Corner 6 takes entry 2 of the tables, high x and high y, and 6 / 4 = 1, high z.
    const float x[2] = {minimum.getX(), maximum.getX()};
    const float y[2] = {minimum.getY(), maximum.getY()};
    const float z[2] = {minimum.getZ(), maximum.getZ()};
    // Corners 0 to 3 go round the low-z face (x, then y), 4 to 7 the same
    // round the high-z face.
    const int cornerX[4] = {0, 1, 1, 0};
    const int cornerY[4] = {0, 0, 1, 1};
    Vector4 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector4(x[cornerX[i % 4]], y[cornerY[i % 4]], z[i / 4], 1.0f);
    // Each round adds one edge of the low-z face, one of the high-z face and the one joining them:
    // 4 * 3 = 12 edges.
    for (int i = 0; i < 4; ++i) {
        // Adding 3 instead of subtracting 1 keeps the index from going negative: corner 0 follows
        // corner 3 and closes the face.
        const int previous = (i + 3) % 4;
        m_Lines.push_back(Line{corners[previous], corners[i], colour, 0});
        m_Lines.push_back(Line{corners[previous + 4], corners[i + 4], colour, 0});
        m_Lines.push_back(Line{corners[i], corners[i + 4], colour, 0});
    }
}

template <typename T>
void DebugGraphics::DrawString(const T& position, const String& text, const Color& colour)
{
    m_Texts.push_back(Text{Vector4(position.getX(), position.getY(), position.getZ(), 1.0f), text, colour});
}

// Draws the queued lines, then the texts, and empties both queues, so a shape lasts for one flush
// and has to be queued again for the next.
void DebugGraphics::Flush(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    int x, y, width, height;
    renderer->GetViewport(x, y, width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Pixel (0, 0) is the top-left corner, y grows downwards.
    const Matrix4 pixels(Vector4(2.0f / w, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -2.0f / h, 0.0f, 0.0f),
                         Vector4(0.0f, 0.0f, -1.0f, 0.0f), Vector4(-1.0f, 1.0f, 0.0f, 1.0f));
    // Must be read before the pixel transform replaces the renderer's matrices below; it is also
    // what the end of the flush puts back.
    const Matrix4 viewProjection =
        renderer->GetProjectionTransform().GetMatrix() * renderer->GetViewTransform().GetMatrix();
    // The inverse takes clip space to pixels: on a 320 by 480 viewport the centre (0, 0) becomes
    // (160, 240). Drawing through the pixel transform then leads back to the same place on screen.
    const Matrix4 toPixels = Vectormath::Aos::inverse(pixels);
    renderer->SetProjectionAndViewTransform(pixels, Matrix4::identity());

    SpriteGraphics& sprites = SpriteGraphics::GetSpriteGraphics();
    sprites.Bind(renderer.get());
    sprites.PushClip();
    sprites.SetClip(BaseRectangle<float>{static_cast<float>(x), static_cast<float>(y), w, h});
    sprites.SetFont(m_Font);
    for (const Line& line : m_Lines) {
        // Style 0 is a plain line and 1 an arrow; other values are skipped.
        if (line.m_Style != 0 && line.m_Style != 1)
            continue;
        Vector4 a = viewProjection * line.m_Start;
        Vector4 b = viewProjection * line.m_End;
        // The cut comes before the divide, because a point behind the camera would be mirrored to
        // the wrong side of the screen by its negative w.
        if (!ClipToNearPlane(a, b))
            continue;
        a = toPixels * a;
        b = toPixels * b;
        sprites.SetColor(line.m_Colour);
        const float ax = a.getX() / a.getW(), ay = a.getY() / a.getW();
        const float bx = b.getX() / b.getW(), by = b.getY() / b.getW();
        if (line.m_Style == 1)
            sprites.DrawArrow(ax, ay, bx, by);
        else
            sprites.DrawLine(ax, ay, bx, by);
    }
    m_Lines.clear();
    const TextAlignment centred(TextAlignment::HCENTER, TextAlignment::VCENTER);
    for (const Text& text : m_Texts) {
        const Vector4 clip = viewProjection * text.m_Position;
        // A text hangs on a single point, so there is nothing to cut: it is dropped whole when
        // that point is not in front of the near plane.
        if (NearDistance(clip) < kNearMargin || clip.getW() <= 0.0f)
            continue;
        const Vector4 p = toPixels * clip;
        sprites.SetColor(text.m_Colour);
        sprites.DrawString(text.m_Text, p.getX() / p.getW(), p.getY() / p.getW(), centred, nullptr, 0);
    }
    m_Texts.clear();
    sprites.PopClip();
    sprites.Unbind();
    // The combined matrix goes back as the projection with an identity view. Their product is the
    // same as before, but the view transform now reads as identity.
    renderer->SetProjectionAndViewTransform(viewProjection, Matrix4::identity());
}

// The template bodies live in this file, so other files can link only against the types
// instantiated here; a further position type needs its own lines.
template void DebugGraphics::DrawMarker<Vectormath::Aos::Vector3>(const Vectormath::Aos::Vector3&, const Color&,
                                                                  float);
template void DebugGraphics::DrawMarker<Vectormath::Aos::Point3>(const Vectormath::Aos::Point3&, const Color&,
                                                                 float);
template void DebugGraphics::DrawAABB<Vectormath::Aos::Vector3>(const Vectormath::Aos::Vector3&,
                                                                const Vectormath::Aos::Vector3&, const Color&);
template void DebugGraphics::DrawAABB<Vectormath::Aos::Point3>(const Vectormath::Aos::Point3&,
                                                               const Vectormath::Aos::Point3&, const Color&);
template void DebugGraphics::DrawString<Vectormath::Aos::Vector3>(const Vectormath::Aos::Vector3&, const String&,
                                                                  const Color&);
template void DebugGraphics::DrawString<Vectormath::Aos::Point3>(const Vectormath::Aos::Point3&, const String&,
                                                                 const Color&);

} // namespace debug
} // namespace qf
