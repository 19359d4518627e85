// A stand-in until the screenshot layer lands: no picture is taken.
#include "social/CameraFlashLayer.h"

namespace qf::app {

void CameraFlashLayer::CreateCameraFlash()
{
    // The flash and its render, around the icon layer's screenshot pair, come
    // with the screenshot screens.
}

} // namespace qf::app
