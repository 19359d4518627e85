// The base of every layer that draws with the sprite renderer: it owns a
// y-down orthographic camera sized to the layer, binds the sprite renderer to
// the 3D renderer while it draws, clips to the layer and hands the bound
// sprite renderer to its subclass.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Camera.h"
#include "qf/layer/Layer.h"

#include "vectormath/Matrix4.h"

namespace qf {

class SpriteGraphics;

class SpriteGraphicsLayer : public Layer {
public:
    explicit SpriteGraphicsLayer(const char* name);
    ~SpriteGraphicsLayer() override;

    void OnPrepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // Delivers the resize event to the layer itself, then replaces the camera.
    void SetSize(int32_t width, int32_t height) override;

    virtual void OnPrepare(SpriteGraphics& graphics);
    virtual void OnDraw(SpriteGraphics& graphics) = 0;

    // Empty until the first SetSize.
    ::m3g::Camera* GetCamera() const { return m_Camera.get(); }

    // The projection of a layer of `width` by `height` points: (0, 0) to the
    // top-left corner of the viewport, (width, height) to the bottom-right.
    static Vectormath::Aos::Matrix4 MakeProjection(float width, float height);

private:
    midp::ReferenceCountedPointer<::m3g::Camera> m_Camera;
};

} // namespace qf
