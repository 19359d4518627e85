// The views of the overlay's bars, badge and bubble come from layouts by
// name; a layout the cache lacks gives a plain view of a default size, so the
// overlay still opens, with each outlet at its controller's default frame.
#pragma once

#include "zorb/core/PictureImageCache.h"

#include "viewkit/Geometry.h"
#include "viewkit/LayoutView.h"

#include <memory>
#include <string>

namespace qf::ui {
class Image;
}

namespace zorb {

class KOTAN_LayoutSource {
public:
    // The layout `name` at its own size, else a plain view of `defaultSize`.
    KOTAN_LayoutSource(const char* name, const qf::ui::Size& defaultSize);

    const std::shared_ptr<qf::ui::View>& view() const { return m_View; }
    bool hasLayout() const { return m_Layout != nullptr; }
    // The outlet's frame in the view's coordinates (its node no longer
    // drawn), else `fallback`.
    qf::ui::Rect frame(const char* outlet, const qf::ui::Rect& fallback) const;
    // The same, in the coordinates of a view standing at `origin`.
    qf::ui::Rect frameIn(const char* outlet, const qf::ui::Rect& fallback, qf::ui::Point origin) const;

private:
    std::shared_ptr<qf::ui::LayoutView> m_Layout;
    std::shared_ptr<qf::ui::View> m_View;
};

// The picture cache's decoded picture as an image the views show; null
// without one.
std::shared_ptr<qf::ui::Image> KOTAN_ImageFromPicture(const PictureRef& picture);

// The overlay's texts (UTF-8) as the view kit's labels take them.
qf::String KOTAN_ShownText(const std::string& text);

} // namespace zorb
