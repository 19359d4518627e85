// The HUD photo button's camera flash: a white layer over the game that
// rises to full white in a tenth of a second, opens the screenshot dialog
// (which takes the picture) at its peak, stays one frame fully white and
// fades out over a second. Layers that show native views hide them while
// the flash is up. At most one flash exists at a time.
#pragma once

#include "game/HermiteFilter.h"
#include "qf/scene2dnew/SpriteGraphicsLayer.h"

#include <cstdint>
#include <functional>

namespace qf::app {

class CameraFlashLayer : public SpriteGraphicsLayer {
public:
    // Sent to the layer stack when the flash starts and when it has gone:
    // native views hide on the first and may show again on the second.
    static constexpr int32_t kEventForceHideNativeViews = 1011;
    static constexpr int32_t kEventAllowUnhideNativeViews = 1012;

    // Queues the screenshot dialog; the dialog screens install it at
    // start-up.
    using DialogOpener = std::function<void()>;
    static void SetDialogOpener(DialogOpener opener);

    // Pushes a new flash on the application's layer stack, unless one
    // exists.
    static void CreateCameraFlash();
    static bool IsInstanceCreated() { return s_InstanceCreated; }

    CameraFlashLayer();
    ~CameraFlashLayer() override;

    // Pointer presses, moves and releases stop here while the flash is up.
    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    // Only the one fully white frame hides the layers below.
    bool IsOpaque() const override { return m_State == 2; }
    void OnDraw(SpriteGraphics& graphics) override;
    using SpriteGraphicsLayer::OnDraw;

    int32_t GetState() const { return m_State; }
    float GetAlpha() const { return m_Alpha.GetValue(); }

private:
    // Every layer of the stack that holds the flash hears it.
    void SendToStack(int32_t type);

    int32_t m_State = 0;
    HermiteFilter m_Alpha;
    static bool s_InstanceCreated;
};

} // namespace qf::app
