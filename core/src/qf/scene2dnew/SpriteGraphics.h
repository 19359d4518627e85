// The one immediate-mode 2D renderer through which every interface pixel is
// drawn: five state stacks, a quad pipeline (transform, mask coordinates,
// clip, gradient split) and one batch of quads drawn as a single mesh draw
// whenever the appearance changes, the batch fills or the renderer unbinds.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/BaseRectangle.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/ClipGradient.h"
#include "qf/scene2dnew/ClipPolygon.h"
#include "qf/scene2dnew/ClipRectangle.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector4.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace m3g {
class Appearance;
class CompositingMode;
class IndexBuffer;
class Renderer;
class Texture2D;
class VertexArray;
class VertexBuffer;
} // namespace m3g

namespace qf {

class GlyphFormatBuffer;
class IFont;
class TextAlignment;
class TextureImage;

class SpriteGraphics {
public:
    // The appearance state of the quads that follow.
    struct Attribute {
        int m_Blending = 0;
        bool m_AlphaWrite = true;
        bool m_ColorWrite = true;
        bool m_DepthWrite = false;
        bool m_DepthTest = false;
        float m_LineWidth = 1.0f;
        // Local position of mask texture coordinate (0, 0) and the local
        // extents of one texture unit (x, y, width, height).
        float m_MaskRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Maps layer coordinates back into the space the mask was set in.
        Vectormath::Aos::Matrix4 m_MaskMatrix = Vectormath::Aos::Matrix4::identity();
        std::shared_ptr<IFont> m_Font;
        midp::ReferenceCountedPointer<::m3g::Texture2D> m_Texture;
        midp::ReferenceCountedPointer<::m3g::Texture2D> m_SecondaryTexture;
        midp::ReferenceCountedPointer<::m3g::Texture2D> m_MaskTexture;
    };

    struct ClipInfo {
        ClipRectangle m_Rectangle;
        // Used instead of the rectangle when set.
        std::shared_ptr<IClipRegion> m_Region;
        bool m_Enabled = false;
    };

    struct Gradient {
        // Start point and P1 - P0, both transformed.
        Vectormath::Aos::Vector4 m_P0;
        Vectormath::Aos::Vector4 m_D;
        // Start colour and end minus start, channels 0 to 1.
        Vectormath::Aos::Vector4 m_C0;
        Vectormath::Aos::Vector4 m_DeltaC;
        ClipGradient m_Clip;
        // |D|² over all four components; 0.01 when it would be 0.
        float m_LengthSquared = 0.01f;
        bool m_Enabled = false;
    };

    // The batch arrays hold 512 quads; a batch is flushed before it would
    // hold more than 511.
    static constexpr int kBatchVertexCapacity = 2048;
    static constexpr int kBatchFlushVertexCount = 2044;
    static constexpr int kBlendingPremultiplied = 71;
    static constexpr int kBlendingAlpha = 64;
    static constexpr int kBlendingAlphaAdd = 65;

    // Blendings under which a quad of alpha 0 changes no pixel.
    static bool BlendingSkipsInvisible(int blending);
    // The quad (x0, y0)-(x1, y1) in the renderer's vertex order.
    static void RectQuad(float x0, float y0, float x1, float y1, float out[8]);

    // The process's renderer, made on first use and deleted at the ordered
    // shutdown.
    static SpriteGraphics& GetSpriteGraphics();

    SpriteGraphics();
    virtual ~SpriteGraphics();
    SpriteGraphics(const SpriteGraphics&) = delete;
    SpriteGraphics& operator=(const SpriteGraphics&) = delete;

    // --- binding ------------------------------------------------------------
    // Draws go to `renderer` from now on: depth counter 0, top colour white,
    // top blending 71, top line width 1, top transform identity, and a new
    // pass of the glyph atlas. The stacks are not emptied; callers keep them
    // balanced.
    void Bind(::m3g::Renderer* renderer);
    // Flushes (reason "Unbind"), forgets the fill image and the renderer.
    void Unbind();
    // Draws the pending batch; nothing when it is empty.
    void Flush();

    // --- transform stack (each operation applies before the top) ---------
    void Push();
    void Pop();
    const Vectormath::Aos::Matrix4& GetTransform() const { return m_Transforms.back(); }
    void Translate(float x, float y, float z);
    void Scale(float x, float y, float z);
    // Turns by -angle about z: with y down, a positive angle turns
    // counter-clockwise on screen.
    void Rotate(float angle);

    // --- colour stack -------------------------------------------------------
    void PushColor();
    void PopColor();
    void SetColor(const Color& color);
    // Channels whose multiplier is 255 stay; others become own × multiplier
    // / 255, truncated.
    void MultiplyColor(const Color& color);
    const Color& GetColor() const { return m_Colors.back(); }

    // --- appearance stack ---------------------------------------------------
    // Pushes (and pops) the top colour together with the top Attribute.
    void PushAppearance();
    void PopAppearance();
    void SetBlending(int blending);
    int GetBlending() const { return m_Attributes.back().m_Blending; }
    void SetLineWidth(float width) { m_Attributes.back().m_LineWidth = width; }
    float GetLineWidth() const { return m_Attributes.back().m_LineWidth; }
    // Masks later quads with `image` as if its whole frame were drawn at
    // (x0, y0)-(x1, y1) in local coordinates; the mask stays fixed to that
    // place while the transform moves on. An image whose frame or texture
    // rectangle is empty sets nothing.
    void SetMask(const std::shared_ptr<TextureImage>& image, float x0, float y0, float x1, float y1);
    bool IsMaskSet() const { return m_Attributes.back().m_MaskTexture.get() != nullptr; }
    void ClearMask()
    {
        m_Attributes.back().m_MaskTexture = nullptr;
        m_AppearanceDirty = true;
    }
    void SetFont(const std::shared_ptr<IFont>& font) { m_Attributes.back().m_Font = font; }
    const std::shared_ptr<IFont>& GetFont() const { return m_Attributes.back().m_Font; }
    const Attribute& GetAttribute() const { return m_Attributes.back(); }

    // --- clip stack (rectangles in layer coordinates) ------------------------
    void PushClip();
    void PopClip();
    void SetClip(const BaseRectangle<float>& rectangle);
    // Narrows the top clip; false when less than half a unit remains in
    // either direction (callers then skip their content).
    bool IntersectClip(const BaseRectangle<float>& rectangle);
    // 0 entirely outside the top clip, 1 partly outside, 2 inside or no
    // rectangle clip in force. Touching counts as overlapping.
    int CheckBoundsClipped(const BaseRectangle<float>& rectangle) const;
    const ClipInfo& GetClip() const { return m_Clips.back(); }

    // --- gradient stack -----------------------------------------------------
    void PushGradient() { m_Gradients.push_back(m_Gradients.back()); }
    void PopGradient() { m_Gradients.pop_back(); }
    // From c0 at local (x0, y0) to c1 at (x1, y1), clamped beyond both.
    void SetGradient(const Color& c0, float x0, float y0, const Color& c1, float x1, float y1);
    const Gradient& GetGradient() const { return m_Gradients.back(); }

    // --- drawing ------------------------------------------------------------
    // 4 local (x, y) pairs and 4 (u, v) pairs, in the order top-left,
    // bottom-left, bottom-right, top-right.
    void FillQuad(const float* positions8, const float* texcoords8);
    // Untextured: borrows the blank image of the last drawn image's page
    // when it can, so that the fill joins the images' batch.
    void FillQuad(const float* positions8);
    void FillRect(float x0, float y0, float x1, float y1);
    void FillRect(const BaseRectangle<int>& rectangle);
    void FillTransformedQuad(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8]);
    void FillClippedQuad(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8],
                         const float texcoords1[8]);
    void FillGradientClippedQuad(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8],
                                 const float texcoords1[8]);
    void DrawImage(const std::shared_ptr<TextureImage>& image, float x0, float y0, float x1, float y1);
    void DrawImage(const std::shared_ptr<TextureImage>& image, float x, float y);
    void DrawImageRegion(const std::shared_ptr<TextureImage>& image, float x0, float y0, float x1, float y1,
                         float sx0, float sy0, float sx1, float sy1);
    // Lines of the top line width; thin lines sit on pixel centres. A line
    // of zero length draws nothing.
    void DrawLine(float x0, float y0, float x1, float y1);
    void DrawLine(const Vectormath::Aos::Vector2& a, const Vectormath::Aos::Vector2& b);
    void DrawArrow(float x0, float y0, float x1, float y1);
    void DrawRect(float x0, float y0, float x1, float y1);
    void DrawRect(const BaseRectangle<int>& rectangle);

    // --- flush reasons --------------------------------------------------------
    void SetFlushReasonRecording(bool on) { m_RecordFlushReasons = on; }
    bool GetFlushReasonRecording() const { return m_RecordFlushReasons; }
    // How often the batch was flushed for `reason` ("VertexBuffer full",
    // "Unbind").
    int GetFlushReasonCount(const char* reason) const;

    bool GetTextBackground() const { return m_TextBackground; }
    const Color& GetTextBackgroundColor() const { return m_TextBackgroundColor; }

    // --- the batch, as the next flush would draw it ---------------------------
    int GetVertexCount() const { return m_VertexCount; }
    float GetDepth() const { return m_Depth; }
    const float* GetBatchPositions() const;
    const Color* GetBatchColors() const;
    const float* GetBatchTexCoords(int unit) const;
    ::m3g::Appearance* GetAppearance() const { return m_Appearance.get(); }
    ::m3g::Renderer* GetRenderer() const { return m_Renderer.get(); }
    const std::shared_ptr<TextureImage>& GetFillImage() const { return m_FillImage; }

    // Working lists of the clip regions: the rectangle's pair and, apart
    // from it, the gradient split's pair (a rectangle's polygon is still
    // being fanned while the gradient splits its pieces).
    ClipPolygon& GetClipScratch(int index) { return m_ClipScratch[index]; }
    ClipPolygon& GetGradientScratch(int index) { return m_GradientScratch[index]; }

    // --- glyphs -------------------------------------------------------------
    // The one glyph atlas of the system; glyphs fetched from it stay valid
    // until the pass after the next Bind.
    GlyphBuffer& GetGlyphBuffer() { return m_GlyphBuffer; }
    // Donates a texture pack's "__glyphs" region to the atlas; false when the
    // region lies outside its page's pixels.
    bool AddGlyphTextureImage(const std::shared_ptr<TextureImage>& image)
    {
        return m_GlyphBuffer.AddTexturePage(image);
    }

    // --- strings (drawn with the top font, one glyph quad per glyph) -------
    // Empties and refills the renderer's glyph list, valid until the next
    // call; combining marks give no entry.
    const std::vector<const Glyph*>& GetGlyphs(const String& text, const IFont& font);
    const std::vector<const Glyph*>& GetGlyphs(const String& text);
    // One line from the point (x, y). `formats` (may be null) colours the
    // glyphs in character order; the last argument is not used.
    void DrawString(const String& text, float x, float y, const TextAlignment& alignment, GlyphFormatBuffer* formats,
                    int unused);
    // UTF-8 text.
    void DrawString(const CString& text, float x, float y, const TextAlignment& alignment,
                    GlyphFormatBuffer* formats, int unused);
    // Lines wrapped to the rectangle's width, `lineSpacing` points apart
    // beyond the font's line height.
    void DrawString(const String& text, const BaseRectangle<float>& rect, const TextAlignment& alignment,
                    GlyphFormatBuffer* formats, int lineSpacing);

private:
    // Draws one glyph's quad at the pen and moves the pen on.
    struct GlyphRenderer;
    // Draws one wrapped line and moves down to the next.
    struct LineRendererF;

    // False when the top colour is invisible under the font's blending, so
    // that a string draws nothing before any glyph is fetched.
    bool StringIsVisible(const IFont& font) const;

    void UpdateAppearance();
    // The quad that is masked, clipped or under a gradient: transformed, then
    // through the pipeline's steps. Kept out of FillQuad's common path.
    [[gnu::noinline]] void FillQuadThroughPipeline(const float* positions8, const float* texcoords8);
    // FillQuad's other quads: those for the pipeline, and the plain quad
    // that first needs the appearance brought up to date or the batch
    // flushed.
    [[gnu::noinline]] void FillQuadOffThePlainPath(const float* positions8, const float* texcoords8);
    // A plain quad into the batch, once BeginBatchQuad has readied it.
    void WritePlainQuad(const float* positions8, const float* texcoords8);
    // Readies the batch for one more quad (the appearance brought up to
    // date, a full batch flushed) and returns the index of its first vertex;
    // EndBatchQuad counts the quad in and steps the depth on.
    int BeginBatchQuad();
    void EndBatchQuad();
    void RecordFlushReason(const char* reason);
    void DrawLineOrArrow(float x0, float y0, float x1, float y1, bool arrow);
    void ClearTextures();
    // Uses the image's texture and blank image for the next quads; returns
    // the blending to restore afterwards.
    int UseImage(const TextureImage& image, const std::shared_ptr<TextureImage>& blank);

    boost::intrusive_ptr<::m3g::Renderer> m_Renderer;
    int m_VertexCount = 0;
    float m_Depth = 0.0f;
    int m_IndexBufferSize = 0;
    // The GL context generation the index buffer's GL buffer belongs to.
    uint32_t m_IndexBufferContext = 0;
    bool m_AppearanceDirty = true;
    std::shared_ptr<TextureImage> m_FillImage;
    GlyphBuffer m_GlyphBuffer;
    std::vector<const Glyph*> m_GlyphList;

    midp::ReferenceCountedPointer<::m3g::VertexArray> m_PositionArray;
    midp::ReferenceCountedPointer<::m3g::VertexArray> m_ColorArray;
    midp::ReferenceCountedPointer<::m3g::VertexArray> m_TexCoordArrays[2];
    // The arrays' storage, made once with them and never resized: a quad
    // writes through these without going through each array.
    float* m_BatchPositions = nullptr;
    unsigned char* m_BatchColors = nullptr;
    float* m_BatchTexCoords[2] = {nullptr, nullptr};
    midp::ReferenceCountedPointer<::m3g::VertexBuffer> m_VertexBuffer;
    midp::ReferenceCountedPointer<::m3g::IndexBuffer> m_IndexBuffer;
    midp::ReferenceCountedPointer<::m3g::Appearance> m_Appearance;
    midp::ReferenceCountedPointer<::m3g::CompositingMode> m_CompositingMode;

    std::vector<Vectormath::Aos::Matrix4> m_Transforms;
    std::vector<Color> m_Colors;
    std::vector<Attribute> m_Attributes;
    std::vector<ClipInfo> m_Clips;
    std::vector<Gradient> m_Gradients;

    ClipPolygon m_ClipScratch[2];
    ClipPolygon m_GradientScratch[2];

    bool m_TextBackground = false;
    Color m_TextBackgroundColor = Color::BLACK;
    std::unordered_map<std::string, int> m_FlushReasons;
    bool m_RecordFlushReasons = true;
};

} // namespace qf
