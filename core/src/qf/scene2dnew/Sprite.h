// A 2D leaf that draws a texture image at its natural size, stretched to its
// box or tiled over it; it can also serve a widget as its mask.
#pragma once

#include "qf/scene2dnew/Primitive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace qf {
class TextureImage;
}

namespace qf::scene2d_new {

namespace layouts {
class TexturePackChangedLayoutEvent;
}

class Sprite : public Primitive {
public:
    // At most this many tiles are drawn for one tiled sprite; a box that
    // needs more (a damaged layout) draws nothing rather than stall a frame.
    static constexpr int64_t kMaxTiles = 65536;

    // One tile of a tiled sprite: where it goes and the part of the image
    // (from its top-left corner) it shows.
    struct Tile {
        float m_Left, m_Top, m_Right, m_Bottom;
        float m_SourceRight, m_SourceBottom;
        bool m_Full;
    };

    Sprite();
    explicit Sprite(const std::shared_ptr<layouts::LayoutEntity>& entity);

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void DumpStack(log::LogBuffer& log, int depth) override;
    // In place of drawing: makes the sprite's image the renderer's mask.
    virtual void SetAsMask(SpriteGraphics& graphics);

    const std::shared_ptr<TextureImage>& GetImage() const { return m_Image; }
    // Also marks the image as set by code, so that pack changes keep it.
    void SetImage(const std::shared_ptr<TextureImage>& image);
    void OnDispose();
    // Looks the entity's image name up in the event's packs, in order,
    // unless the image was set by code, or one is held and the event does
    // not force it; a name no pack holds leaves the sprite without an image.
    void OnTexturePackChanged(const layouts::TexturePackChangedLayoutEvent& event);
    // Whether a sprite has looked `name` up in vain since the process began.
    static bool IsImageNameReportedMissing(const CString& name);

    // Calls `draw` (Tile) for each tile of an image of `tileWidth` by
    // `tileHeight` over the box, rows top to bottom and each left to right;
    // false, calling nothing, when the image is empty or too many tiles are needed.
    template <class DrawTile>
    static bool ForEachTile(float left, float top, float right, float bottom, int tileWidth, int tileHeight,
                            DrawTile&& draw);

protected:
    // Its update is the node's.
    bool CanUpdateRest() const override;

private:
    void DrawTiled(SpriteGraphics& graphics);

    std::shared_ptr<TextureImage> m_Image;
};

template <class DrawTile>
bool Sprite::ForEachTile(float left, float top, float right, float bottom, int tileWidth, int tileHeight,
                         DrawTile&& draw)
{
    if (tileWidth <= 0 || tileHeight <= 0)
        return false;
    const double width = static_cast<double>(right) - left;
    const double height = static_cast<double>(bottom) - top;
    if (!(width >= 0.0) || !(height >= 0.0))
        return false;
    const int64_t columns = static_cast<int64_t>(std::min(std::trunc(width), 4.0e9)) / tileWidth;
    const int64_t rows = static_cast<int64_t>(std::min(std::trunc(height), 4.0e9)) / tileHeight;
    const float tw = static_cast<float>(tileWidth);
    const float th = static_cast<float>(tileHeight);
    const float remainderWidth = (right - left) - tw * static_cast<float>(columns);
    const float remainderHeight = (bottom - top) - th * static_cast<float>(rows);
    const bool cutColumn = remainderWidth > 0.5f;
    const bool cutRow = remainderHeight > 0.5f;
    const int64_t across = columns + (cutColumn ? 1 : 0);
    const int64_t down = rows + (cutRow ? 1 : 0);
    if (across > kMaxTiles || down > kMaxTiles || across * down > kMaxTiles)
        return false;
    const float cutLeft = left + tw * static_cast<float>(columns);
    for (int64_t i = 0; i < rows; ++i) {
        const float y = top + th * static_cast<float>(i);
        for (int64_t j = 0; j < columns; ++j) {
            const float x = left + tw * static_cast<float>(j);
            draw(Tile{x, y, x + tw, y + th, tw, th, true});
        }
        if (cutColumn)
            draw(Tile{cutLeft, y, right, y + th, remainderWidth, th, false});
    }
    if (cutRow) {
        const float y = top + th * static_cast<float>(rows);
        for (int64_t j = 0; j < columns; ++j) {
            const float x = left + tw * static_cast<float>(j);
            draw(Tile{x, y, x + tw, bottom, tw, remainderHeight, false});
        }
        if (cutColumn)
            draw(Tile{cutLeft, y, right, bottom, remainderWidth, remainderHeight, false});
    }
    return true;
}

} // namespace qf::scene2d_new
