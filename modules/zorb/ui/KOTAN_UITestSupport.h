// Test support for the overlay's views: layouts put in the process's layout
// cache in code, each outlet a box of its own, and a pack of images told
// apart by their sizes.
#pragma once

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/TexturePack.h"
#include "viewkit/ViewKitTestSupport.h"

#include <initializer_list>
#include <map>
#include <string>

namespace zorb::test {

struct OutletBox {
    const char* name;
    float left, top, right, bottom;
};

struct TestLayout {
    const char* name;
    int width, height;
    std::initializer_list<OutletBox> boxes;
};

// The layouts in the process's cache, under the file name `file`.
inline void LoadTestLayouts(std::initializer_list<TestLayout> layouts, const char* file)
{
    using namespace qf::scene2d_new::layouts;
    LayoutTestLayouts db;
    for (const TestLayout& wanted : layouts) {
        auto layout = db.AddLayout(wanted.name);
        layout.Set("default_size", db.MakeSize(wanted.width, wanted.height));
        for (const OutletBox& box : wanted.boxes)
            db.AddEntity(layout, box.name)
                .Set("rect", db.MakeRect({box.left, box.top, 0, 0, box.right, box.bottom, 0, 0}));
    }
    LayoutCache::GetLayoutCache()->LoadLayouts(LayoutTestSave(db.GetDatabase(), file), false);
}

// Images by name, each `width` wide and 10 high; names it lacks give none.
class SizedImagePack : public qf::TexturePack {
public:
    explicit SizedImagePack(std::map<std::string, int> widths) : m_Widths(std::move(widths)) {}
    std::shared_ptr<qf::TextureImage> GetImage(const qf::CString& name, GetImageWarnings) const override
    {
        const auto found = m_Widths.find(std::string(name.c_str()));
        if (found == m_Widths.end())
            return nullptr;
        return qf::ui::test::MakeImage(found->second, 10)->texture();
    }

private:
    std::map<std::string, int> m_Widths;
};

} // namespace zorb::test
