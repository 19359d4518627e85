// A widget that shows a picture chosen at run time in its "IMAGE" sprite,
// centred in its own box and, on phones, shrunk to fit it (never enlarged).
#pragma once

#include "toolkit/LayoutWidget.h"
#include "qf/String.h"

#include <cstdint>
#include <memory>

namespace qf {
class TextureImage;
}

namespace qf::scene2d_new {
class Sprite;
}

namespace qf::app {

class Thumbnail : public LayoutWidget {
public:
    enum ThumbnailFlags : uint32_t {
        ScaleToFit = 1,
    };

    // The blending the picture is drawn with: premultiplied alpha.
    static constexpr int kIconBlending = 71;

    // Pictures shrink to fit on every device but a tablet.
    explicit Thumbnail(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~Thumbnail() override;

    // A child named IMAGE becomes the icon.
    void AppendChild(const NodePtr& child) override;
    // With an icon set, the layout's texture-pack change is ignored: it would
    // put the layout's own picture back.
    bool OnEvent(const Event& event) override;
    // Centres the picture in the widget's box, shrunk where asked.
    void OnEvaluateLayout() override;

    // The loaded packs' picture of that name, else the loose file of that
    // name; empty for an empty name.
    static std::shared_ptr<TextureImage> FindTextureImage(const CString& name);
    static bool CanLoadImage(const CString& name);

    // Shown exactly when there is a picture; nothing without an icon.
    void SetIcon(const std::shared_ptr<TextureImage>& image);
    void SetIcon(const CString& name);
    void SetIconBlending(int blending);

    const std::shared_ptr<scene2d_new::Sprite>& GetIcon() const { return m_Icon; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }

private:
    std::shared_ptr<scene2d_new::Sprite> m_Icon;
    uint32_t m_Flags = 0;
};

} // namespace qf::app
