// The sprite-graphics layer: its camera and its 2D pass.
#include "qf/scene2dnew/SpriteGraphicsLayer.h"

#include "qf/BaseRectangle.h"
#include "qf/scene2dnew/SpriteGraphics.h"

namespace qf {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector4;

// Gives a layer a y-down pixel coordinate system and runs its 2D pass through the shared
// SpriteGraphics. SetSize builds the camera that OnDraw later hands to the renderer. The renderer
// overloads of OnPrepare and OnDraw fetch the shared instance and pass it to the SpriteGraphics
// overloads.
SpriteGraphicsLayer::SpriteGraphicsLayer(const char* name)
    : Layer(name)
{
}

SpriteGraphicsLayer::~SpriteGraphicsLayer() = default;

// The flip is applied last and negates y, so (0, 0) lands on clip-space (-1, 1), the top left, and
// (width, height) on (1, -1). For width 200, x = 50 gives 0.01 * 50 - 1 = -0.5.
Matrix4 SpriteGraphicsLayer::MakeProjection(float width, float height)
{
    const Matrix4 flip(Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -1.0f, 0.0f, 0.0f),
                       Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    const Matrix4 orthographic(Vector4(2.0f / width, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 2.0f / height, 0.0f, 0.0f),
                               Vector4(0.0f, 0.0f, -1.0f, 0.0f),
                               Vector4(-(width * (1.0f / width)), -(height * (1.0f / height)), -0.0f, 1.0f));
    return flip * orthographic;
}

void SpriteGraphicsLayer::SetSize(int32_t width, int32_t height)
{
    Layer::SetSize(width, height);
    midp::ReferenceCountedPointer<::m3g::Camera> camera(new ::m3g::Camera());
    camera->SetGeneric(MakeProjection(static_cast<float>(width), static_cast<float>(height)));
    m_Camera = camera;
}

void SpriteGraphicsLayer::OnPrepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    (void)renderer;
    OnPrepare(SpriteGraphics::GetSpriteGraphics());
}

void SpriteGraphicsLayer::OnPrepare(SpriteGraphics& graphics)
{
    (void)graphics;
}

void SpriteGraphicsLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    SpriteGraphics& graphics = SpriteGraphics::GetSpriteGraphics();
    if (renderer)
        renderer->SetCamera(m_Camera.get(), nullptr);
    graphics.Bind(renderer.get());
    // Bind leaves the clip stack as it was, so a clip from earlier drawing would otherwise still
    // cut this layer.
    graphics.SetClip(BaseRectangle<float>{0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
    OnDraw(graphics);
    // Quads still batched by OnDraw reach the renderer only here.
    graphics.Unbind();
}

} // namespace qf
