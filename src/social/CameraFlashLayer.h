// The HUD photo button's screenshot: the camera flash over the game, then the
// picture taken without the busy bars (the icon layer's screenshot pair).
#pragma once

namespace qf::app {

class CameraFlashLayer {
public:
    // Takes a screenshot with a camera-flash effect.
    static void CreateCameraFlash();
};

} // namespace qf::app
