// What a player sees of the published widget layouts, drawn on Mesa in both
// languages of the two-locale fixture: a paged list half-way through a
// settle, a toggle group with its second toggle active, and a thumbnail's
// wide picture on a phone and on a tablet. Each frame is compared with its
// reference and probed.
#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "OffscreenGL.h"
#include "ReferenceImage.h"
#include "SceneGraphWriter.h"
#include "TestSupport.h"
#include "TwoLocalesInterface.h"

#include "toolkit/LayoutLayer.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIListItem.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"
#include "game/TextureUtil.h"
#include "microedition/m3g/Image2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/Sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// A 200 x 100 picture, red on its left half and blue on its right, written
// as a loose scene file; its texture.
std::shared_ptr<TextureImage> ToolkitMesaWidePicture()
{
    const std::string folder = zt::MakeTempDir("wide-picture");
    constexpr int kWidth = 200;
    constexpr int kHeight = 100;
    midp::ReferenceCountedPointer<::m3g::Image2D> image = new ::m3g::Image2D(::m3g::Image2D::RGBA, kWidth, kHeight);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &pixels[(size_t(y) * kWidth + x) * 4];
            pixel[0] = x < kWidth / 2 ? 220 : 30;
            pixel[1] = 40;
            pixel[2] = x < kWidth / 2 ? 30 : 220;
            pixel[3] = 255;
        }
    }
    image->Commit(pixels.data(), false);
    zm3g::SceneGraphWriter writer;
    EXPECT_TRUE(writer.AddRoot(image.get())) << writer.GetError();
    const std::vector<uint8_t> bytes = writer.Write();
    EXPECT_TRUE(zt::WriteFile(folder + "/wide.m3g", std::string(bytes.begin(), bytes.end())));
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/widepicture");
    return TextureUtil::LoadLooseTexture("/widepicture/wide.png");
}

constexpr int kToolkitMesaWidth = 300;
constexpr int kToolkitMesaHeight = 120;

struct ToolkitMesaCase {
    const char* m_Name;
    int32_t m_Idiom;
    // Builds the screen and brings it to the moment drawn.
    std::function<void(LayoutLayer&)> m_Build;
    const char* m_Reference;
    // A pixel and its colour (0xRRGGBBAA).
    int m_ProbeX;
    int m_ProbeY;
    uint32_t m_Probe;
};

void BuildPagedListMidSettle(LayoutLayer& layer)
{
    auto list = std::dynamic_pointer_cast<PagedScrollList>(layer.AddLayoutChild("widget_paged_list"));
    ASSERT_TRUE(list);
    for (int i = 0; i < 7; ++i) {
        const std::string name = "ITEM_" + std::to_string(i);
        auto item = UILayoutFactory::CreateLayoutOfType<UIListItem>(Symbol(name.c_str()), "widget_paged_item");
        ASSERT_TRUE(item);
        list->AddListItem(item);
    }
    layer.OnUpdate(Timestep(16));
    list->Repack();
    ASSERT_EQ(list->GetPageCount(), 3);
    list->ScrollToItem(Symbol("ITEM_3"));
    layer.OnUpdate(Timestep(200));
}

void BuildToggleGroupSecondActive(LayoutLayer& layer)
{
    auto group = std::dynamic_pointer_cast<UIToggleGroup>(layer.AddLayoutChild("widget_toggle_group"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetToggles().size(), 3u);
    group->Select(Symbol("TOGGLE_B"));
    for (int update = 0; update < 3; ++update)
        layer.OnUpdate(Timestep(50));
}

void BuildThumbnail(LayoutLayer& layer)
{
    auto thumbnail = std::dynamic_pointer_cast<Thumbnail>(layer.AddLayoutChild("widget_thumbnail"));
    ASSERT_TRUE(thumbnail);
    thumbnail->SetBox(50.0f, 10.0f, 100.0f, 100.0f, true);
    const std::shared_ptr<TextureImage> picture = ToolkitMesaWidePicture();
    ASSERT_TRUE(picture);
    thumbnail->SetIcon(picture);
    thumbnail->EvaluateLayout(false);
    layer.OnUpdate(Timestep(16));
}

TEST(ToolkitWidgetsOnMesa, PagedListTogglesAndThumbnailsDrawInBothLanguages)
{
    LayoutFactoryTestApplication application({
        {"PagedScrollH", &UILayoutFactory::CreateWidgetOfType<PagedScrollList>},
        {"ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem>},
        {"UIToggle", &UILayoutFactory::CreateWidgetOfType<UIToggle>},
        {"UIToggleGroup", &UILayoutFactory::CreateWidgetOfType<UIToggleGroup>},
        {"Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail>},
    });
    const ToolkitMesaCase cases[] = {
        // 75 % of the way to the second page: the thumb between its first and
        // second places. The screen is 120 high, so the layout is stretched.
        {"paged list mid-settle", 1, &BuildPagedListMidSettle,
         "src/toolkit/testdata/gl-references/PagedListMidSettle.png", 150, 110, 0xF0E8D0FFu},
        // The middle toggle's face lit.
        {"toggle group", 1, &BuildToggleGroupSecondActive,
         "src/toolkit/testdata/gl-references/ToggleGroupSecondActive.png", 110, 10, 0x46AA5AFFu},
        // Shrunk to 100 x 50 and centred in the frame.
        {"thumbnail on a phone", 0, &BuildThumbnail,
         "src/toolkit/testdata/gl-references/ThumbnailPhone.png", 60, 60, 0xDC281EFFu},
        // Drawn whole, overflowing the frame on both sides.
        {"thumbnail on a tablet", 1, &BuildThumbnail,
         "src/toolkit/testdata/gl-references/ThumbnailTablet.png", 10, 60, 0xDC281EFFu},
    };
    const int32_t savedIdiom = PlatformSettings::Get().m_Idiom;
    // One frame, so one GL context, for every case: the interface packs'
    // textures are made once and belong to it.
    zt::LayerMesaFrame frame(kToolkitMesaWidth, kToolkitMesaHeight);
    ASSERT_TRUE(frame.IsValid());
    bool first = true;
    for (const char* language : {"en", "fr"}) {
        ASSERT_TRUE(zt::MountTwoLocalesInterface(language, first));
        first = false;
        for (const ToolkitMesaCase& c : cases) {
            SCOPED_TRACE(std::string(c.m_Name) + " " + language);
            PlatformSettings::Get().m_Idiom = c.m_Idiom;
            LayoutLayer layer("widgets");
            layer.SetSize(kToolkitMesaWidth, kToolkitMesaHeight);
            c.m_Build(layer);
            m3g::FramePixels pixels;
            ASSERT_TRUE(frame.Draw(layer, pixels));
            EXPECT_TRUE(zt::MatchesReferenceImage(pixels, c.m_Reference));
            EXPECT_EQ(pixels.GetPixel(c.m_ProbeX, c.m_ProbeY), c.m_Probe);
        }
    }
    PlatformSettings::Get().m_Idiom = savedIdiom;
}

} // namespace
} // namespace qf::app
