// The picture of a list item that has no picture node of its own: it makes
// the sprite itself, puts it just below a frame node of the item and fits it
// into that frame, shrunk on phones and never enlarged.
#pragma once

#include <cstdint>
#include <memory>

namespace qf {
class TextureImage;
}

namespace qf::scene2d_new {
class Node;
class Sprite;
}

namespace qf::app {

class UIListItem;

class ListItemThumbnail {
public:
    // Pictures shrink to fit on every device but a tablet.
    ListItemThumbnail();

    // The first call makes the sprite and, with a frame (this one or the
    // one set before), inserts it into the item just before the frame.
    // Shown exactly when there is a picture. A null item does nothing.
    void SetIcon(UIListItem* item, const std::shared_ptr<TextureImage>& image,
                 const std::shared_ptr<scene2d_new::Node>& frame);
    // Fits the picture into the frame; the owners call it when they lay out.
    void UpdateIconPosition();
    // The owners' choice, whatever the device.
    void ScaleThumbnailToFit(bool scale);

    void SetFrame(const std::shared_ptr<scene2d_new::Node>& frame) { m_Frame = frame; }
    const std::shared_ptr<scene2d_new::Sprite>& GetIcon() const { return m_Icon; }
    uint32_t GetFlags() const { return m_Flags; }

private:
    std::shared_ptr<scene2d_new::Node> m_Frame;
    std::shared_ptr<scene2d_new::Sprite> m_Icon;
    uint32_t m_Flags = 0;
};

} // namespace qf::app
