// One textured quad composed over the bound frame buffer with a small program
// of its own: what the host draws over the game's frame (the launch image,
// text fields). The context's state is put back afterwards, so the game's
// renderer and the state cache find it as they left it.
#pragma once

#include <cstdint>

namespace qf {

class OverlayQuad {
public:
    // How the picture's colour relates to its alpha.
    enum class Alpha { Straight, Premultiplied };

    // Keeps the state an overlay changes and puts it back when it goes.
    class StateGuard {
    public:
        StateGuard();
        ~StateGuard();
        StateGuard(const StateGuard&) = delete;
        StateGuard& operator=(const StateGuard&) = delete;

    private:
        static constexpr int kCapabilities = 5;
        int32_t m_Program = 0;
        int32_t m_ActiveTexture = 0;
        int32_t m_Texture = 0;
        int32_t m_ArrayBuffer = 0;
        int32_t m_FrameBuffer = 0;
        int32_t m_Viewport[4] = {0, 0, 0, 0};
        int32_t m_Blend[4] = {0, 0, 0, 0};
        int32_t m_UnpackAlignment = 4;
        uint8_t m_Enabled[kCapabilities] = {};
        uint8_t m_ColorMask[4] = {1, 1, 1, 1};
    };

    OverlayQuad() = default;
    OverlayQuad(const OverlayQuad&) = delete;
    OverlayQuad& operator=(const OverlayQuad&) = delete;

    // Inside a StateGuard: fills `texture` with RGBA pixels, the first row
    // given becoming texture row 0, clamped and linearly filtered.
    static void Upload(uint32_t texture, int32_t width, int32_t height, const void* pixels);
    // Inside a StateGuard: draws `texture` over the bound frame buffer,
    // whose size is `width` x `height` pixels. `corners` are the quad's
    // top-left, top-right, bottom-right and bottom-left corners in
    // normalised device coordinates, `texCoords` the texture's at each.
    // False when the program cannot be made.
    bool Draw(uint32_t texture, const float corners[8], const float texCoords[8], int32_t width, int32_t height,
              Alpha alpha);
    // With the context that drew current: deletes the program. A context
    // that is destroyed takes it with it.
    void Release();

private:
    bool MakeProgram();

    uint32_t m_Program = 0;
    int32_t m_PositionLocation = -1;
    int32_t m_TexCoordLocation = -1;
    int32_t m_SamplerLocation = -1;
};

} // namespace qf
