// A picture held in part of a texture: its logical size, its rectangle and
// the texture coordinates of the pixels that hold it, for the 2D scene's
// sprites and text.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/BaseRectangle.h"

namespace qf {

class TextureImage {
public:
    // `textureRect` is in pixels of the texture's image, measured from its
    // top. `width`, `height` and `rect` are in pixels and are divided by
    // `scale`; a scale below 1 counts as 1.
    TextureImage(const midp::ReferenceCountedPointer<::m3g::Texture2D>& texture, int width, int height,
                 const BaseRectangle<int>& rect, const BaseRectangle<int>& textureRect, bool flag, int scale);

    ::m3g::Texture2D* GetTexture() const { return m_Texture.get(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    const BaseRectangle<int>& GetRect() const { return m_Rect; }
    // Texture coordinates: top is above bottom, as GL's t runs upward.
    float GetTextureLeft() const { return m_TextureLeft; }
    float GetTextureRight() const { return m_TextureRight; }
    float GetTextureTop() const { return m_TextureTop; }
    float GetTextureBottom() const { return m_TextureBottom; }
    bool GetFlag() const { return m_Flag; }
    int GetScale() const { return m_Scale; }

private:
    midp::ReferenceCountedPointer<::m3g::Texture2D> m_Texture;
    int m_Width;
    int m_Height;
    BaseRectangle<int> m_Rect;
    float m_TextureLeft = 0.0f;
    float m_TextureRight = 0.0f;
    float m_TextureTop = 0.0f;
    float m_TextureBottom = 0.0f;
    bool m_Flag;
    int m_Scale;
};

} // namespace qf
