// The sprite batch renderer: state stacks, the quad pipeline, the batch and
// its appearance, images, fills, lines and clip rectangles.
#include "qf/scene2dnew/SpriteGraphics.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/GLES.h"
#include "qf/SystemShutdownItem.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/TextureImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace qf {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector4;

namespace {

// Quads of four vertices that fit in the batch. The constructor writes indices for this many, so a
// flush of any size up to the full batch finds its indices ready.
constexpr int kSpriteQuadCapacity = SpriteGraphics::kBatchVertexCapacity / 4;
// EndBatchQuad adds this to the depth after each quad, so later quads carry a larger z: 0, 0.0001,
// 0.0002 and so on until Bind starts again from 0.
constexpr float kSpriteDepthStep = 0.0001f;
// With culling off, a quad whose winding is reversed, by a negative scale or by swapped left and
// right edges, is still drawn.
constexpr int kSpriteCullNone = 162;
// Length of an arrow head, and half its breadth, in half line widths: a line of width 2 gets a
// head 12 units long and 24 across.
constexpr float kSpriteArrowHead = 12.0f;
constexpr const char* kSpriteReasonFull = "VertexBuffer full";
constexpr const char* kSpriteReasonUnbind = "Unbind";

// Four floats added and multiplied lane by lane in one instruction each, in
// the order Vector4's operators take one component after another, so that
// every lane's result is the one they give.
using SpriteLanes = float __attribute__((vector_size(16)));

// m × (x, y, depth, 1) for each of the four corners, as Matrix4's operator*
// sums its columns: first times x, plus second times y, and so on; written
// as four packed floats a corner, the layout of Vector4 and of the batch.
[[gnu::always_inline]] inline void SpriteTransformCorners(const Matrix4& m, const float* positions8, float depth,
                                                           float out16[16])
{
    // The copies below read the matrix as raw bytes, four packed columns of four floats. A matrix
    // class with another size or a non-trivial copy must fail here at compile time.
    static_assert(std::is_trivially_copyable_v<Matrix4> && sizeof(Matrix4) == 4 * sizeof(SpriteLanes));
    // Each column in a variable of its own stays in a register; an array of
    // them goes through the stack.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&m);
    SpriteLanes c0, c1, c2, c3;
    std::memcpy(&c0, bytes, sizeof(c0));
    std::memcpy(&c1, bytes + sizeof(c0), sizeof(c1));
    std::memcpy(&c2, bytes + 2 * sizeof(c0), sizeof(c2));
    std::memcpy(&c3, bytes + 3 * sizeof(c0), sizeof(c3));
    // The same for all four corners, so it is worked out once. It is still added in third place,
    // because float sums depend on their order and the lanes must match Matrix4's results.
    const SpriteLanes depthTerm = c2 * depth;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const SpriteLanes corner = c0 * positions8[2 * i] + c1 * positions8[2 * i + 1] + depthTerm + c3;
        std::memcpy(out16 + 4 * i, &corner, sizeof(corner));
    }
}

// The colour as premultiplied blending draws it: each channel times alpha,
// truncated; an opaque colour is its own.
[[gnu::always_inline]] inline Color SpritePremultiplied(Color c)
{
    if (c.m_A == 255)
        return c;
    // The product is taken as int, so it cannot overflow eight bits before the division. Red 200
    // at alpha 128 gives 25600 / 255, stored as 100. Alpha itself stays as it was.
    c.m_R = static_cast<uint8_t>(c.m_R * c.m_A / 255);
    c.m_G = static_cast<uint8_t>(c.m_G * c.m_A / 255);
    c.m_B = static_cast<uint8_t>(c.m_B * c.m_A / 255);
    return c;
}

// The one colour of a quad's corners without a gradient: the top colour,
// premultiplied when the blending asks for it; written four times into the
// batch, one 32-bit copy a corner.
[[gnu::always_inline]] inline void SpriteWriteBatchColor(Color top, int blending, unsigned char* out)
{
    // The colour is copied as one 32-bit word in its memory order, which holds only while Color is
    // exactly four plain bytes.
    static_assert(sizeof(Color) == sizeof(uint32_t) && std::is_trivially_copyable_v<Color>);
    if (blending == SpriteGraphics::kBlendingPremultiplied && top.m_A != 255)
        top = SpritePremultiplied(top);
    uint32_t word;
    std::memcpy(&word, &top, sizeof(word));
    for (int i = 0; i < 4; ++i)
        std::memcpy(out + sizeof(word) * i, &word, sizeof(word));
}

// The colours of a quad's corners under a gradient: the top colour times the
// gradient's colour where each corner projects onto it (clamped to its ends),
// premultiplied when the blending asks for it. Kept out of the quad's common
// path, which has no gradient.
[[gnu::noinline]] void SpriteGradientColors(const SpriteGraphics::Gradient& gradient, const Vector4 positions[4],
                                            Color top, bool premultiply, Color out[4])
{
    for (int i = 0; i < 4; ++i) {
        // The dot product divided by the squared length is the corner's fraction along the
        // gradient. From (0, 0) to (100, 0), a corner at x 25 gives 2500 / 10000 = 0.25; one at x
        // -10 is raised to 0, and one past the end is lowered to 1 on the next line.
        float t = std::max(Vectormath::Aos::dot(positions[i] - gradient.m_P0, gradient.m_D), 0.0f) /
                  gradient.m_LengthSquared;
        t = std::min(t, 1.0f);
        const Vector4 g = gradient.m_C0 + gradient.m_DeltaC * t;
        // The gradient's channels act as factors on the current colour, alpha included: red 200
        // under a factor of 0.5 becomes 100. Premultiplying comes after this, since it needs the
        // final alpha.
        Color color = top;
        color.m_R = static_cast<uint8_t>(static_cast<float>(top.m_R) * g.getX());
        color.m_G = static_cast<uint8_t>(static_cast<float>(top.m_G) * g.getY());
        color.m_B = static_cast<uint8_t>(static_cast<float>(top.m_B) * g.getZ());
        color.m_A = static_cast<uint8_t>(static_cast<float>(top.m_A) * g.getW());
        out[i] = premultiply ? SpritePremultiplied(color) : color;
    }
}

} // namespace

bool SpriteGraphics::BlendingSkipsInvisible(int blending)
{
    // Under these three modes a quad of alpha 0 leaves the target as it was, so FillQuad may drop
    // it. For other modes the answer is false and the quad is drawn.
    return blending == kBlendingAlpha || blending == kBlendingAlphaAdd || blending == kBlendingPremultiplied;
}

void SpriteGraphics::RectQuad(float x0, float y0, float x1, float y1, float out[8])
{
    // Corner order is top-left, bottom-left, bottom-right, top-right. The index list, the texture
    // coordinates and the positions all count on it; build both arrays of a quad through here so
    // that their corners match.
    const float quad[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    std::copy(quad, quad + 8, out);
}

// The first call builds the renderer and later calls return the same one. Whatever a user leaves
// on its stacks is therefore what the next user starts with, apart from the entries Bind resets.
SpriteGraphics& SpriteGraphics::GetSpriteGraphics()
{
    // The item is never deleted; the shutdown deletes the renderer it holds.
    static SystemShutdownPointer<SpriteGraphics>* s_Item = new SystemShutdownPointer<SpriteGraphics>(
        new SpriteGraphics);
    return *s_Item->Get();
}

SpriteGraphics::SpriteGraphics()
{
    m_PositionArray = new ::m3g::VertexArray(kBatchVertexCapacity, 4, ::m3g::VertexArray::FLOAT);
    m_ColorArray = new ::m3g::VertexArray(kBatchVertexCapacity, 4, ::m3g::VertexArray::BYTE);
    for (auto& array : m_TexCoordArrays)
        array = new ::m3g::VertexArray(kBatchVertexCapacity, 2, ::m3g::VertexArray::FLOAT);
    // These pointers are kept for the renderer's life and quads are written through them directly,
    // so the arrays must keep their storage where it is.
    m_BatchPositions = static_cast<float*>(m_PositionArray->GetData());
    m_BatchColors = static_cast<unsigned char*>(m_ColorArray->GetData());
    for (int unit = 0; unit < 2; ++unit)
        m_BatchTexCoords[unit] = static_cast<float*>(m_TexCoordArrays[unit]->GetData());
    m_VertexBuffer = new ::m3g::VertexBuffer();
    // Drawn from client memory every time: the batch changes every flush.
    m_VertexBuffer->SetUseBufferObject(false);
    const float noBias[3] = {0.0f, 0.0f, 0.0f};
    m_VertexBuffer->SetPositions(m_PositionArray.get(), 1.0f, noBias);
    m_VertexBuffer->SetColors(m_ColorArray.get());
    m_VertexBuffer->SetTexCoords(0, m_TexCoordArrays[0].get(), 1.0f, noBias);
    m_VertexBuffer->SetTexCoords(1, m_TexCoordArrays[1].get(), 1.0f, noBias);

    // Two triangles a quad, 0-1-2 and 0-2-3, following RectQuad's corner order; quad 1 gets 4, 5,
    // 6, 4, 6, 7. The pattern never changes, so a flush only chooses how many triangles of it to
    // draw.
    midp::array<unsigned short> indices(kSpriteQuadCapacity * 6);
    for (int q = 0; q < kSpriteQuadCapacity; ++q) {
        const auto base = static_cast<unsigned short>(4 * q);
        const unsigned short quad[6] = {base,
                                        static_cast<unsigned short>(base + 1),
                                        static_cast<unsigned short>(base + 2),
                                        base,
                                        static_cast<unsigned short>(base + 2),
                                        static_cast<unsigned short>(base + 3)};
        for (int k = 0; k < 6; ++k)
            indices[6 * q + k] = quad[k];
    }
    m_IndexBuffer = new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, 0, indices, true);
    m_IndexBuffer->SetUseBufferObject(true);

    m_Appearance = new ::m3g::Appearance();
    midp::ReferenceCountedPointer<::m3g::PolygonMode> polygonMode(new ::m3g::PolygonMode());
    polygonMode->SetCulling(kSpriteCullNone);
    m_Appearance->SetPolygonMode(polygonMode.get());
    m_CompositingMode = new ::m3g::CompositingMode();
    m_CompositingMode->SetAlphaWriteEnable(true);
    m_CompositingMode->SetColorWriteEnable(true);
    // Starting values only: UpdateAppearance compares them with the top attributes and replaces
    // them when any differs. Without depth testing, quads cover each other in the order they are
    // drawn.
    m_CompositingMode->SetDepthWriteEnable(false);
    m_CompositingMode->SetDepthTestEnable(false);
    m_Appearance->SetCompositingMode(m_CompositingMode.get());
    // A fog of its own, off, so that the renderer's fog stays out of 2D.
    midp::ReferenceCountedPointer<::m3g::Fog> fog(new ::m3g::Fog());
    fog->SetMode(-1);
    m_Appearance->SetFog(fog.get());

    // Each stack starts with one entry, because the rest of the code reads and writes back()
    // without asking whether the stack is empty.
    m_Transforms.push_back(Matrix4::identity());
    m_Colors.push_back(Color::WHITE);
    m_Attributes.emplace_back();
    m_Clips.emplace_back();
    m_Gradients.emplace_back();
}

SpriteGraphics::~SpriteGraphics()
{
    // Quads still waiting are drawn if a renderer is bound and dropped if not. This runs before
    // the members are destroyed, so the buffers are still there.
    Flush();
}

// --- binding ------------------------------------------------------------------

void SpriteGraphics::Bind(::m3g::Renderer* renderer)
{
    m_Renderer = renderer;
    // One sprite renderer serves the process, but its quads' index buffer
    // lives in the context it was uploaded in: a later context (a recreated
    // view) gets a buffer of its own instead of a name it never made.
    const uint32_t context = qf::gles::GetContextGeneration();
    if (context != m_IndexBufferContext) {
        m_IndexBufferContext = context;
        m_IndexBuffer->SetGLBufferName(0);
        m_IndexBuffer->SetGLBufferCapacity(0);
        m_IndexBuffer->SetBufferUploaded(false);
        m_IndexBufferSize = 0;
    }
    m_Depth = 0.0f;
    // Only the top entries are reset, and of the attributes only blending and line width. Entries
    // below them, the clip and the gradient carry over, so pushes and pops should balance before
    // the next Bind.
    m_Colors.back() = Color::WHITE;
    m_Attributes.back().m_Blending = kBlendingPremultiplied;
    m_Attributes.back().m_LineWidth = 1.0f;
    m_AppearanceDirty = true;
    UpdateAppearance();
    m_Transforms.back() = Matrix4::identity();
    m_GlyphBuffer.ReleaseAllGlyphs();
}

void SpriteGraphics::Unbind()
{
    // The order matters: the reason is counted only while a renderer is held, and Flush without
    // one throws the batch away. Letting go of the fill image makes later fills untextured until
    // an image is drawn again.
    RecordFlushReason(kSpriteReasonUnbind);
    Flush();
    m_FillImage.reset();
    m_Renderer.reset();
}

void SpriteGraphics::Flush()
{
    if (m_VertexCount == 0)
        return;
    if (!m_Renderer) {
        // Nowhere to draw: the batch is dropped rather than kept for a
        // renderer that may never come.
        m_VertexCount = 0;
        return;
    }
    // Each quad has four vertices and two triangles, so the triangle count is half the vertex
    // count: 12 vertices are 3 quads and 6 triangles.
    m_IndexBuffer->SetPrimitiveCount(m_VertexCount / 2);
    // Asked after the count is set. The indices are marked for a new upload only when this flush
    // needs more than the largest one so far; smaller flushes reuse what is there.
    const int required = m_IndexBuffer->GetIBORequiredSize();
    if (required > m_IndexBufferSize) {
        m_IndexBufferSize = required;
        m_IndexBuffer->SetBufferUploaded(false);
    }
    m_Renderer->Render(m_VertexBuffer.get(), m_IndexBuffer.get(), m_Appearance.get(), 1.0f, nullptr, nullptr);
    m_VertexCount = 0;
}

void SpriteGraphics::RecordFlushReason(const char* reason)
{
    // Must be called before the Flush it explains. Nothing is counted unless recording is on, a
    // renderer is bound and that renderer has counted a draw call.
    if (!m_RecordFlushReasons || !m_Renderer || m_Renderer->GetDebugDrawCallCount() == 0)
        return;
    ++m_FlushReasons[reason];
}

int SpriteGraphics::GetFlushReasonCount(const char* reason) const
{
    const auto found = m_FlushReasons.find(reason);
    return found == m_FlushReasons.end() ? 0 : found->second;
}

// Brings the shared appearance in line with the top attributes. Setters only mark it dirty, and
// the comparison waits for the next quad, so a state that is changed and put back in between costs
// no flush.
void SpriteGraphics::UpdateAppearance()
{
    // A mask takes the second texture unit ahead of the secondary texture. FillTransformedQuad
    // chooses the second set of coordinates by the same precedence, and the two must stay in step.
    const Attribute& top = m_Attributes.back();
    ::m3g::Texture2D* unit1 = top.m_MaskTexture ? top.m_MaskTexture.get() : top.m_SecondaryTexture.get();
    ::m3g::CompositingMode& mode = *m_CompositingMode;
    const bool same = mode.GetBlending() == top.m_Blending && mode.IsAlphaWriteEnabled() == top.m_AlphaWrite &&
                      mode.IsColorWriteEnabled() == top.m_ColorWrite &&
                      mode.IsDepthWriteEnabled() == top.m_DepthWrite &&
                      mode.IsDepthTestEnabled() == top.m_DepthTest &&
                      m_Appearance->GetTexture(0) == top.m_Texture.get() && m_Appearance->GetTexture(1) == unit1;
    if (!same) {
        // Queued quads were written for the old state and are drawn with the shared appearance
        // object, so they have to go out before any of it changes.
        Flush();
        mode.SetBlending(top.m_Blending);
        mode.SetAlphaWriteEnable(top.m_AlphaWrite);
        mode.SetColorWriteEnable(top.m_ColorWrite);
        mode.SetDepthWriteEnable(top.m_DepthWrite);
        mode.SetDepthTestEnable(top.m_DepthTest);
        m_Appearance->SetTexture(0, top.m_Texture.get());
        m_Appearance->SetTexture(1, unit1);
        // The renderer applies appearance state only when the appearance
        // object changes, and this one is always the same object.
        if (m_Renderer)
            m_Renderer->ClearAppearanceCache();
    }
    m_AppearanceDirty = false;
}

const float* SpriteGraphics::GetBatchPositions() const
{
    return static_cast<const float*>(m_PositionArray->GetData());
}

const Color* SpriteGraphics::GetBatchColors() const
{
    return static_cast<const Color*>(m_ColorArray->GetData());
}

const float* SpriteGraphics::GetBatchTexCoords(int unit) const
{
    return static_cast<const float*>(m_TexCoordArrays[unit]->GetData());
}

// --- transform stack -------------------------------------------------------------

void SpriteGraphics::Push()
{
    // The copy keeps the current transform in force; changes after it last until the matching Pop.
    m_Transforms.push_back(m_Transforms.back());
}

void SpriteGraphics::Pop()
{
    // Nothing checks the depth: popping the base entry leaves the stack empty, and the next read
    // of back() is undefined. The same holds for the other stacks.
    m_Transforms.pop_back();
}

void SpriteGraphics::Translate(float x, float y, float z)
{
    // Multiplied on the right, so the newest step acts on the coordinates first: after
    // Translate(10, 0, 0) and Scale(2, 2, 1), x 5 lands at 5 * 2 + 10 = 20.
    m_Transforms.back() *= Matrix4::translation(Vectormath::Aos::Vector3(x, y, z));
}

void SpriteGraphics::Scale(float x, float y, float z)
{
    m_Transforms.back() *= Matrix4::scale(Vectormath::Aos::Vector3(x, y, z));
}

void SpriteGraphics::Rotate(float angle)
{
    // The angle is in radians and its sign is turned round: a quarter turn takes (1, 0) to (0,
    // -1).
    const float c = std::cos(-angle);
    const float s = std::sin(-angle);
    const Matrix4 rotation(Vector4(c, s, 0.0f, 0.0f), Vector4(-s, c, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
                           Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    m_Transforms.back() *= rotation;
}

// --- colour stack -----------------------------------------------------------------

void SpriteGraphics::PushColor()
{
    m_Colors.push_back(m_Colors.back());
}

void SpriteGraphics::PopColor()
{
    // Colour entries are also pushed and popped by the appearance calls, on this same stack, so
    // the two kinds of pairs must nest and not overlap.
    m_Colors.pop_back();
}

void SpriteGraphics::SetColor(const Color& color)
{
    m_Colors.back() = color;
}

void SpriteGraphics::MultiplyColor(const Color& color)
{
    // Scales one channel by another taken as a fraction of 255, truncating: 200 by 128 gives 100.
    // A factor of 255 returns early and leaves the channel exactly as it was. Truncation can only
    // darken, so repeated products drift downwards.
    auto multiply = [](uint8_t& own, uint8_t by) {
        if (by == 255)
            return;
        const float product = static_cast<float>(own) * static_cast<float>(by) * (1.0f / 255.0f);
        own = static_cast<uint8_t>(std::clamp(static_cast<int>(product), 0, 255));
    };
    Color& top = m_Colors.back();
    multiply(top.m_A, color.m_A);
    multiply(top.m_R, color.m_R);
    multiply(top.m_G, color.m_G);
    multiply(top.m_B, color.m_B);
}

// --- appearance stack ---------------------------------------------------------------

void SpriteGraphics::PushAppearance()
{
    // The appearance counts as the attributes and the colour together, so both are copied. The top
    // is unchanged by this, so nothing is marked dirty.
    m_Attributes.push_back(m_Attributes.back());
    m_Colors.push_back(m_Colors.back());
}

void SpriteGraphics::PopAppearance()
{
    m_Attributes.pop_back();
    m_Colors.pop_back();
    // The uncovered attributes may differ from those last applied; the next quad finds out and
    // flushes only if they do.
    m_AppearanceDirty = true;
}

void SpriteGraphics::SetBlending(int blending)
{
    m_Attributes.back().m_Blending = blending;
    m_AppearanceDirty = true;
}

void SpriteGraphics::SetMask(const std::shared_ptr<TextureImage>& image, float x0, float y0, float x1, float y1)
{
    // A null or empty image leaves the attributes untouched, so a mask set earlier on this entry
    // stays in force.
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const BaseRectangle<float>& trimmed = image->GetTrimmedRect();
    const float width = static_cast<float>(image->GetWidth());
    const float height = static_cast<float>(image->GetHeight());
    const float sx = (x1 - x0) / width;
    const float sy = (y1 - y0) / height;
    // The box is for the whole image, while the texture holds only the trimmed part, so the box is
    // narrowed to it. With an image 100 wide over 0 to 200 and a trimmed part from 10 to 90, the
    // scale is 2 and the edges become 20 and 180.
    const float left = x0 + trimmed.x * sx;
    const float right = x1 + sx * (trimmed.x + trimmed.width - width);
    const float top = y0 + trimmed.y * sy;
    const float bottom = y1 + sy * (trimmed.y + trimmed.height - height);
    const float uLeft = image->GetTextureLeft();
    const float vTop = image->GetTextureTop();
    const float uSpan = image->GetTextureRight() - uLeft;
    const float vSpan = image->GetTextureBottom() - vTop;
    // An image without texture extent cannot say where its texels lie.
    if (uSpan == 0.0f || vSpan == 0.0f)
        return;
    // The box a full texture would cover at this scale, from which a point's coordinate follows by
    // one subtraction and one division. With edges 20 and 180 for u 0.25 to 0.75, the width is 160
    // / 0.5 = 320 and the origin 20 - 0.25 * 320 = -60; point 20 then gives 80 / 320 = 0.25.
    const float unitWidth = (right - left) / uSpan;
    const float unitHeight = (bottom - top) / vSpan;
    Attribute& attribute = m_Attributes.back();
    attribute.m_MaskRect[0] = left - uLeft * unitWidth;
    attribute.m_MaskRect[1] = top - vTop * unitHeight;
    attribute.m_MaskRect[2] = unitWidth;
    attribute.m_MaskRect[3] = unitHeight;
    attribute.m_MaskTexture = image->GetTexturePointer();
    // Takes transformed corners back to the coordinates the mask box was given in. It is fixed
    // here, so later transform changes move the drawing but not the mask. The current transform
    // must be invertible, which a zero scale is not.
    attribute.m_MaskMatrix = Vectormath::Aos::inverse(m_Transforms.back());
    m_AppearanceDirty = true;
}

// --- clip stack -------------------------------------------------------------------

void SpriteGraphics::PushClip()
{
    m_Clips.push_back(m_Clips.back());
}

void SpriteGraphics::PopClip()
{
    m_Clips.pop_back();
}

void SpriteGraphics::SetClip(const BaseRectangle<float>& rectangle)
{
    ClipInfo& top = m_Clips.back();
    // Quads meet the clip after their transform, so the rectangle is in transformed coordinates
    // and the current transform is not applied to it. The region is released because
    // FillTransformedQuad would otherwise prefer it over the rectangle.
    top.m_Rectangle = ClipRectangle(rectangle);
    top.m_Region.reset();
    top.m_Enabled = true;
}

bool SpriteGraphics::IntersectClip(const BaseRectangle<float>& r)
{
    ClipInfo& top = m_Clips.back();
    if (!top.m_Enabled || top.m_Region) {
        SetClip(r);
        return true;
    }
    const BaseRectangle<float> c = top.m_Rectangle.GetRectangle();
    BaseRectangle<float> result;
    // Rectangles that overlap or touch get their common part. (0, 0) sized 100 by 100 with (50,
    // 20) sized 100 by 30 leaves (50, 20) sized 50 by 30.
    if (!(r.x > c.x + c.width || c.x > r.x + r.width || r.y > c.y + c.height || c.y > r.y + r.height)) {
        result.x = std::max(c.x, r.x);
        result.y = std::max(c.y, r.y);
        result.width = std::min(c.x + c.width, r.x + r.width) - result.x;
        result.height = std::min(c.y + c.height, r.y + r.height) - result.y;
    }
    SetClip(result);
    // False tells the caller that half a unit or less is left on an axis, so drawing can be
    // skipped. The narrowed clip is set even then, so a caller that pushed a clip still has to pop
    // it.
    return result.width > 0.5f && result.height > 0.5f;
}

int SpriteGraphics::CheckBoundsClipped(const BaseRectangle<float>& r) const
{
    // Answers 0 for bounds wholly outside the clip rectangle, 1 for partly inside and 2 for wholly
    // inside or with no rectangle to test. Against a clip from 0 to 100, bounds from 120 to 130
    // give 0, 90 to 110 give 1 and 10 to 30 give 2. Bounds that only touch the edge from outside
    // count as 1.
    const ClipInfo& top = m_Clips.back();
    if (!top.m_Enabled || top.m_Region)
        return 2;
    const BaseRectangle<float> c = top.m_Rectangle.GetRectangle();
    if (c.x + c.width < r.x || r.x + r.width < c.x || c.y + c.height < r.y || r.y + r.height < c.y)
        return 0;
    if (r.x + r.width > c.x + c.width || c.x > r.x || c.y > r.y || r.y + r.height > c.y + c.height)
        return 1;
    return 2;
}

// --- gradient stack ---------------------------------------------------------------

void SpriteGraphics::SetGradient(const Color& c0, float x0, float y0, const Color& c1, float x1, float y1)
{
    const Matrix4& m = m_Transforms.back();
    Gradient& gradient = m_Gradients.back();
    // Both ends are transformed now, because SpriteGradientColors compares them with corners that
    // are already transformed. A later change of transform moves the quads but leaves the gradient
    // where it is.
    gradient.m_P0 = m * Vector4(x0, y0, 0.0f, 1.0f);
    const Vector4 p1 = m * Vector4(x1, y1, 0.0f, 1.0f);
    gradient.m_D = p1 - gradient.m_P0;
    const float lengthSquared = Vectormath::Aos::dot(gradient.m_D, gradient.m_D);
    // Ends that coincide would make the projection divide by zero. Their difference is zero as
    // well, so with any positive divisor every corner gets fraction 0 and the first colour.
    gradient.m_LengthSquared = lengthSquared == 0.0f ? 0.01f : lengthSquared;
    gradient.m_C0 = c0.GetRGBAVector4();
    gradient.m_DeltaC = c1.GetRGBAVector4() - gradient.m_C0;
    gradient.m_Clip.SetGradient(Vector2(gradient.m_P0.getX(), gradient.m_P0.getY()), Vector2(p1.getX(), p1.getY()));
    gradient.m_Enabled = true;
}

// --- the quad pipeline ----------------------------------------------------------------

// Most quads are neither masked, clipped nor shaded by a gradient: their
// corners are transformed straight into the batch, with what the pipeline's
// last step would give them.
[[gnu::always_inline]] inline void SpriteGraphics::WritePlainQuad(const float* positions8, const float* texcoords8)
{
    // Needs what BeginBatchQuad ensures: a current appearance and room for four vertices. Both
    // callers establish this first, one by testing and the other by calling it.
    const Attribute& top = m_Attributes.back();
    const int first = m_VertexCount;
    SpriteTransformCorners(m_Transforms.back(), positions8, m_Depth, m_BatchPositions + 4 * first);
    SpriteWriteBatchColor(m_Colors.back(), top.m_Blending, m_BatchColors + sizeof(Color) * first);
    float* outTex0 = m_BatchTexCoords[0] + 2 * first;
    float* outTex1 = m_BatchTexCoords[1] + 2 * first;
    std::memcpy(outTex0, texcoords8, 8 * sizeof(float));
    // The second coordinates are written even when unused, since the buffer keeps earlier quads'
    // values and is drawn with both sets.
    if (top.m_SecondaryTexture)
        std::memcpy(outTex1, texcoords8, 8 * sizeof(float));
    else
        std::fill(outTex1, outTex1 + 8, 0.0f);
    EndBatchQuad();
}

void SpriteGraphics::FillQuad(const float* positions8, const float* texcoords8)
{
    const Attribute& top = m_Attributes.back();
    // A dropped quad leaves the batch, the depth and the dirty mark alone, so invisible drawing
    // causes no flush.
    if (m_Colors.back().m_A == 0 && BlendingSkipsInvisible(top.m_Blending))
        return;
    // The plain quad that finds the appearance current and room in the
    // batch makes no call on its way, so that this path keeps its work in
    // the registers it is given.
    if (top.m_MaskTexture || m_Clips.back().m_Enabled || m_Gradients.back().m_Enabled || m_AppearanceDirty ||
        m_VertexCount >= kBatchFlushVertexCount) {
        FillQuadOffThePlainPath(positions8, texcoords8);
        return;
    }
    WritePlainQuad(positions8, texcoords8);
}

void SpriteGraphics::FillQuadOffThePlainPath(const float* positions8, const float* texcoords8)
{
    const Attribute& top = m_Attributes.back();
    if (top.m_MaskTexture || m_Clips.back().m_Enabled || m_Gradients.back().m_Enabled) {
        FillQuadThroughPipeline(positions8, texcoords8);
        return;
    }
    // Only a dirty appearance or a full batch remains as the reason for coming here. Once
    // BeginBatchQuad has dealt with it, the quad is as plain as any other.
    BeginBatchQuad();
    WritePlainQuad(positions8, texcoords8);
}

void SpriteGraphics::FillQuadThroughPipeline(const float* positions8, const float* texcoords8)
{
    static_assert(std::is_trivially_copyable_v<Vector4> && sizeof(Vector4) == 4 * sizeof(float));
    float corners[16];
    SpriteTransformCorners(m_Transforms.back(), positions8, m_Depth, corners);
    Vector4 transformed[4];
    std::memcpy(transformed, corners, sizeof(transformed));
    FillTransformedQuad(transformed, texcoords8);
}

void SpriteGraphics::FillTransformedQuad(const Vector4 positions[4], const float texcoords0[8])
{
    // Mask coordinates are worked out before clipping, so that the clip receives them with the
    // corners and can carry them over to the parts it keeps.
    const Attribute& top = m_Attributes.back();
    float texcoords1[8] = {};
    if (top.m_MaskTexture) {
        for (int i = 0; i < 4; ++i) {
            // Back to the mask's own coordinates, then to texture coordinates through the box
            // SetMask worked out. A corner outside the mask image gets coordinates beyond its part
            // of the texture; nothing is clamped here.
            const Vector4 q = top.m_MaskMatrix * positions[i];
            texcoords1[2 * i] = (q.getX() - top.m_MaskRect[0]) / top.m_MaskRect[2];
            texcoords1[2 * i + 1] = (q.getY() - top.m_MaskRect[1]) / top.m_MaskRect[3];
        }
    } else if (top.m_SecondaryTexture) {
        std::copy(texcoords0, texcoords0 + 8, texcoords1);
    }
    ClipInfo& clip = m_Clips.back();
    // With no clip the quad goes straight on to the gradient step. Otherwise the clip gets the
    // corners, both coordinate sets and this renderer.
    if (!clip.m_Enabled) {
        FillClippedQuad(positions, texcoords0, texcoords1);
        return;
    }
    if (clip.m_Region) {
        // Held for the call: the region may be popped by nothing it calls,
        // but a copy keeps it alive whatever the callee does.
        const std::shared_ptr<IClipRegion> region = clip.m_Region;
        region->Clip(positions, texcoords0, texcoords1, *this);
    } else {
        // Clipping works on a copy, so it leaves the rectangle on the stack as it was set.
        ClipRectangle rectangle = clip.m_Rectangle;
        rectangle.Clip(positions, texcoords0, texcoords1, *this);
    }
}

void SpriteGraphics::FillClippedQuad(const Vector4 positions[4], const float texcoords0[8],
                                     const float texcoords1[8])
{
    const Gradient& gradient = m_Gradients.back();
    // Colours are computed at corners and interpolated between them, so a quad reaching past a
    // gradient's end would lose the bend that clamping makes there. The gradient's own clip
    // therefore gets the quad before its colours are worked out.
    if (gradient.m_Enabled)
        gradient.m_Clip.Clip(positions, texcoords0, texcoords1, *this);
    else
        FillGradientClippedQuad(positions, texcoords0, texcoords1);
}

int SpriteGraphics::BeginBatchQuad()
{
    // The appearance comes first because updating it may flush and empty the batch, which makes
    // the test for room unnecessary. The index returned is read after both, so it is right whether
    // or not a flush took place.
    if (m_AppearanceDirty)
        UpdateAppearance();
    if (m_VertexCount >= kBatchFlushVertexCount) {
        RecordFlushReason(kSpriteReasonFull);
        Flush();
    }
    return m_VertexCount;
}

void SpriteGraphics::EndBatchQuad()
{
    // Called once the four vertices are fully written. The count moves in fours from zero, so it
    // always falls on a quad boundary, as the index pattern requires.
    m_VertexCount += 4;
    m_Depth += kSpriteDepthStep;
}

void SpriteGraphics::FillGradientClippedQuad(const Vector4 positions[4], const float texcoords0[8],
                                             const float texcoords1[8])
{
    // Must precede every write: it may flush and move the write position back to 0.
    const int first = BeginBatchQuad();

    const Color top = m_Colors.back();
    const Gradient& gradient = m_Gradients.back();
    const int blending = m_Attributes.back().m_Blending;
    unsigned char* outColors = m_BatchColors + sizeof(Color) * first;
    if (!gradient.m_Enabled) {
        // The common quad: one colour for its four corners, premultiplied once.
        SpriteWriteBatchColor(top, blending, outColors);
    } else {
        // Built apart and copied as one block; Color has the size of four batch bytes, so four of
        // them fill the quad's colour slots exactly.
        Color colors[4];
        SpriteGradientColors(gradient, positions, top, blending == kBlendingPremultiplied, colors);
        std::memcpy(outColors, colors, sizeof(colors));
    }

    // The batch holds positions as four packed floats a vertex, as Vector4 does.
    static_assert(sizeof(Vector4) == 4 * sizeof(float));
    float* outPositions = m_BatchPositions + 4 * first;
    float* outTex0 = m_BatchTexCoords[0] + 2 * first;
    float* outTex1 = m_BatchTexCoords[1] + 2 * first;
    std::memcpy(outPositions, positions, 4 * sizeof(Vector4));
    std::memcpy(outTex0, texcoords0, 8 * sizeof(float));
    std::memcpy(outTex1, texcoords1, 8 * sizeof(float));
    EndBatchQuad();
}

// --- fills ------------------------------------------------------------------------

void SpriteGraphics::ClearTextures()
{
    Attribute& top = m_Attributes.back();
    // The mask is left alone, so untextured drawing is still masked. The textures are not restored
    // afterwards; drawing an image sets its own again.
    top.m_Texture = nullptr;
    top.m_SecondaryTexture = nullptr;
    m_AppearanceDirty = true;
}

void SpriteGraphics::FillQuad(const float* positions8)
{
    Attribute& top = m_Attributes.back();
    // Without a blank image, or with a mask or secondary texture set, the fill goes untextured,
    // with all coordinates zero.
    if (!m_FillImage || top.m_MaskTexture || top.m_SecondaryTexture) {
        ClearTextures();
        const float none[8] = {};
        FillQuad(positions8, none);
        return;
    }
    // The blank texels times the vertex colour: the fill stays in the batch
    // of the images around it.
    const TextureImage& fill = *m_FillImage;
    const int previous = top.m_Blending;
    // This is the blending last applied, the one the queued quads were written for. Taking it over
    // when it is one of these two avoids a change that would flush them; the vertex colours are
    // premultiplied or not to suit it.
    const int current = m_CompositingMode->GetBlending();
    if (current == kBlendingAlpha || current == kBlendingPremultiplied)
        top.m_Blending = current;
    top.m_Texture = fill.GetTexturePointer();
    top.m_SecondaryTexture = nullptr;
    m_AppearanceDirty = true;
    float texcoords[8];
    RectQuad(fill.GetTextureLeft(), fill.GetTextureTop(), fill.GetTextureRight(), fill.GetTextureBottom(),
                   texcoords);
    FillQuad(positions8, texcoords);
    // Read through back() again and marked dirty, not applied: if the next quad asks for the state
    // just used, the batch goes on unbroken.
    m_Attributes.back().m_Blending = previous;
    m_AppearanceDirty = true;
}

void SpriteGraphics::FillRect(float x0, float y0, float x1, float y1)
{
    float quad[8];
    RectQuad(x0, y0, x1, y1, quad);
    FillQuad(quad);
}

void SpriteGraphics::FillRect(const BaseRectangle<int>& r)
{
    // The far edges are exclusive: x 10 with width 5 fills from 10 to 15.
    FillRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width),
             static_cast<float>(r.y + r.height));
}

// --- images -----------------------------------------------------------------------

int SpriteGraphics::UseImage(const TextureImage& image, const std::shared_ptr<TextureImage>& blank)
{
    Attribute& top = m_Attributes.back();
    // Returned so that the caller can put it back after its quad. The change below is for this one
    // image, and the user's chosen blending must outlive it.
    const int previous = top.m_Blending;
    // Ordinary blending is switched to the form the image's texels are stored in, either way
    // round. Other modes, such as the additive ones, are kept as the user set them.
    if (image.IsPremultiplied()) {
        if (top.m_Blending == kBlendingAlpha)
            top.m_Blending = kBlendingPremultiplied;
    } else if (top.m_Blending == kBlendingPremultiplied) {
        top.m_Blending = kBlendingAlpha;
    }
    top.m_Texture = image.GetTexturePointer();
    top.m_SecondaryTexture = nullptr;
    m_AppearanceDirty = true;
    // Remembered past this image, so that fills drawn between images can use its blank texels. A
    // null blank image sends them down the untextured path.
    m_FillImage = blank;
    return previous;
}

void SpriteGraphics::DrawImage(const std::shared_ptr<TextureImage>& image, float x0, float y0, float x1, float y1)
{
    // A box without width or height draws nothing, and the sizes are checked because they are
    // divisors below. A reversed box, x1 below x0, is let through and mirrors the image.
    if (!image || x0 == x1 || y0 == y1 || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const int previous = UseImage(*image, image->GetBlankImage());
    const BaseRectangle<float>& d = image->GetTrimmedRect();
    const float width = static_cast<float>(image->GetWidth());
    const float height = static_cast<float>(image->GetHeight());
    const float sx = (x1 - x0) / width;
    const float sy = (y1 - y0) / height;
    float quad[8];
    // Only the trimmed part is drawn, at its place within the box. An image 64 wide over 0 to 128
    // with a trimmed part from 4 to 60 is drawn from 8 to 120. Far edges are measured back from x1
    // and y1, so an untrimmed image ends exactly on them.
    RectQuad(x0 + d.x * sx, y0 + d.y * sy, x1 + sx * (d.x + d.width - width),
                   y1 + sy * (d.y + d.height - height), quad);
    float texcoords[8];
    RectQuad(image->GetTextureLeft(), image->GetTextureTop(), image->GetTextureRight(),
                   image->GetTextureBottom(), texcoords);
    FillQuad(quad, texcoords);
    m_Attributes.back().m_Blending = previous;
    m_AppearanceDirty = true;
}

void SpriteGraphics::DrawImage(const std::shared_ptr<TextureImage>& image, float x, float y)
{
    if (!image)
        return;
    DrawImage(image, x, y, x + static_cast<float>(image->GetWidth()), y + static_cast<float>(image->GetHeight()));
}

void SpriteGraphics::DrawImageRegion(const std::shared_ptr<TextureImage>& image, float x0, float y0, float x1,
                                     float y1, float sx0, float sy0, float sx1, float sy1)
{
    if (!image || sx1 < sx0 || sy1 < sy0 || sx0 == sx1 || sy0 == sy1)
        return;
    const BaseRectangle<float>& d = image->GetTrimmedRect();
    const int dx = static_cast<int>(d.x);
    const int dy = static_cast<int>(d.y);
    // The part asked for lies wholly in the margin that was trimmed away, so there is nothing to
    // draw. The test comes before UseImage, which changes the attributes.
    if (static_cast<float>(dx) > sx1 || static_cast<float>(dx + static_cast<int>(d.width)) < sx0 ||
        static_cast<float>(dy) > sy1 || static_cast<float>(dy + static_cast<int>(d.height)) < sy0)
        return;
    const ::m3g::Texture2D* texture = image->GetTexture();
    const ::m3g::Image2D* pixels = texture ? texture->GetImage() : nullptr;
    if (!pixels || pixels->GetWidth() <= 0 || pixels->GetHeight() <= 0)
        return;
    const float textureWidth = static_cast<float>(pixels->GetWidth());
    const float textureHeight = static_cast<float>(pixels->GetHeight());

    const int previous = UseImage(*image, image->GetBlankImage());
    // Units of target per image pixel, fixed before the edges are fitted: fitAxis changes both the
    // target and the source edges, and the scale must stay that of the part as asked for.
    const float kx = (x1 - x0) / (sx1 - sx0);
    const float ky = (y1 - y0) / (sy1 - sy0);
    // Each axis: the part's far edge is pulled in to the trimmed rectangle,
    // and its near edge either starts inside it (an offset into the
    // texels) or is pushed to where the trimmed rectangle begins.
    auto fitAxis = [](float& p0, float& p1, float s0, float& s1, float start, float size, float k) {
        // For target 0 to 100, source 0 to 50 and a trimmed part from 10 to 40, the scale is 2.
        // The far edge moves in by 10 * 2 to 80 with the source end at 40, then the near edge
        // moves to 20. That leaves 30 texels over 60 units, at the same scale.
        if (start + size < s1) {
            p1 += (start + size - s1) * k;
            s1 = start + size;
        }
        if (start <= s0)
            return s0 - start;
        p0 += (start - s0) * k;
        return 0.0f;
    };
    const float leftOffset = fitAxis(x0, x1, sx0, sx1, d.x, d.width, kx);
    const float topOffset = fitAxis(y0, y1, sy0, sy1, d.y, d.height, ky);
    const float uLeft = image->GetTextureLeft();
    const float vTop = image->GetTextureTop();
    float texcoords[8];
    // Uses the source ends as fitAxis left them, so it must follow both calls. Distances within
    // the trimmed part are divided by the whole texture's size, and v falls as the image's y
    // grows, hence the subtraction.
    RectQuad(uLeft + leftOffset / textureWidth, vTop - topOffset / textureHeight,
                   uLeft + (sx1 - d.x) / textureWidth, vTop - (sy1 - d.y) / textureHeight, texcoords);
    float quad[8];
    RectQuad(x0, y0, x1, y1, quad);
    FillQuad(quad, texcoords);
    m_Attributes.back().m_Blending = previous;
    m_AppearanceDirty = true;
}

// --- lines ------------------------------------------------------------------------

void SpriteGraphics::DrawLineOrArrow(float x0, float y0, float x1, float y1, bool arrow)
{
    // Lines are drawn in the plain colour, so a line after an image changes the texture and
    // flushes the batch.
    ClearTextures();
    const float width = m_Attributes.back().m_LineWidth;
    if (width < 2.0f) {
        // Thin lines on pixel centres, so that they cover whole pixels.
        x0 += 0.5f;
        y0 += 0.5f;
        x1 += 0.5f;
        y1 += 0.5f;
    }
    const float length = std::sqrt((x1 - x0) * (x1 - x0) + (y0 - y1) * (y0 - y1));
    // A line without length has no direction to be widened across.
    if (length == 0.0f)
        return;
    // Scales the line's direction to half its width, so (e, f) points straight across the line.
    // From (0, 0) to (100, 0) at width 2, k is 0.01 and (e, f) is (0, 1): the stroke reaches from
    // y -1 to y 1.
    const float k = (width * 0.5f) / length;
    const float e = (y0 - y1) * k;
    const float f = (x1 - x0) * k;
    if (arrow) {
        // The shaft stops where the head begins, so that the tip and not the base lands on the end
        // asked for. In the same example it stops at x 88.
        x1 -= kSpriteArrowHead * f;
        y1 += kSpriteArrowHead * e;
    }
    const float none[8] = {};
    const float stroke[8] = {x0 + e, y0 + f, x0 - e, y0 - f, x1 - e, y1 - f, x1 + e, y1 + f};
    FillQuad(stroke, none);
    if (arrow) {
        // A triangle given as a quad whose first corner is the middle of its base, so the two
        // index triangles are its halves. In the example the corners are (88, 0), (88, 12), (100,
        // 0) and (88, -12).
        const float head[8] = {x1,
                               y1,
                               x1 + kSpriteArrowHead * e,
                               y1 + kSpriteArrowHead * f,
                               x1 + kSpriteArrowHead * f,
                               y1 - kSpriteArrowHead * e,
                               x1 - kSpriteArrowHead * e,
                               y1 - kSpriteArrowHead * f};
        FillQuad(head, none);
    }
}

void SpriteGraphics::DrawLine(float x0, float y0, float x1, float y1)
{
    DrawLineOrArrow(x0, y0, x1, y1, false);
}

void SpriteGraphics::DrawLine(const Vector2& a, const Vector2& b)
{
    DrawLineOrArrow(a.getX(), a.getY(), b.getX(), b.getY(), false);
}

void SpriteGraphics::DrawArrow(float x0, float y0, float x1, float y1)
{
    DrawLineOrArrow(x0, y0, x1, y1, true);
}

void SpriteGraphics::DrawRect(float x0, float y0, float x1, float y1)
{
    ClearTextures();
    DrawLine(x0, y0, x0, y1);
    DrawLine(x0, y1, x1, y1);
    DrawLine(x1, y0, x1, y1);
    // One unit longer, so that it reaches across the right-hand line: at width 1 that line covers
    // x1 to x1 + 1, and a top edge ending at x1 + 0.5 would stop halfway over it.
    DrawLine(x0, y0, x1 + 1.0f, y0);
}

void SpriteGraphics::DrawRect(const BaseRectangle<int>& r)
{
    // The right and bottom lines lie on the exclusive edges: at line width 1 and for x 0 and width
    // 10, the right line covers 10 to 11, just outside what FillRect fills for the same rectangle.
    DrawRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width),
             static_cast<float>(r.y + r.height));
}

} // namespace qf
