// The launch image drawn over the game's frames while the splash shows on a
// window: the picture turned as the splash view turns it and stretched over
// the whole drawable, composed over what the frame already holds.
#pragma once

#include "platform/linux/host/OverlayQuad.h"
#include "qf/IInputStream.h"

#include <cstdint>
#include <memory>

namespace qf {

class NativeImage;

// What the splash shows: the decoded launch image and its turn.
struct SplashImage {
    std::shared_ptr<const NativeImage> m_Image;
    // Radians, clockwise on screen as the interface sees it.
    float m_Rotation = 0.0f;
};

class SplashOverlay {
public:
    SplashOverlay() = default;
    SplashOverlay(const SplashOverlay&) = delete;
    SplashOverlay& operator=(const SplashOverlay&) = delete;

    // Decodes the PNG bytes of a launch image; null when they are not a
    // readable PNG.
    static std::shared_ptr<const SplashImage> Decode(const ByteVector& png, float rotation);

    // On the main thread: the splash the window's frames show from now on;
    // null once it is gone. Read on the thread that presents.
    static void SetShown(std::shared_ptr<const SplashImage> splash);
    static std::shared_ptr<const SplashImage> GetShown();

    // With a GL context current: composes the image over the bound frame
    // buffer, whose size is `width` x `height` pixels. The context's state
    // is left as it was found. False when the GL objects cannot be made.
    bool Draw(const SplashImage& splash, int32_t width, int32_t height);
    // With the context that drew current: deletes the GL objects. A context
    // that is destroyed takes them with it, so the destructor touches no GL.
    void Release();

private:
    OverlayQuad m_Quad;
    std::shared_ptr<const NativeImage> m_Uploaded;
    uint32_t m_Texture = 0;
};

} // namespace qf
