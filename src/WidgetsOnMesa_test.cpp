// The toolkit's widgets drawn on a real offscreen context: a list of 50 items in a scrolling
// area after a drag and a few coasting frames, and a progress bar at one half, against a
// reference picture and probes computed from where the content came to rest.
#include "LayoutLayer.h"
#include "LayoutLayerRoot.h"
#include "ProgressBar.h"
#include "Scrollable.h"
#include "UIList.h"
#include "UIListItem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/Rect.h"

#include "qf/renderer/FramePixels.h"

#include "LayerMesaFrame.h"
#include "ListTestSupport.h"
#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::AnimationClip;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

constexpr int kWidgetsMesaWidth = 200;
constexpr int kWidgetsMesaHeight = 240;
// The area's box; its 50 items are 20 high.
constexpr float kWidgetsAreaLeft = 10.0f;
constexpr float kWidgetsAreaTop = 10.0f;
constexpr float kWidgetsAreaWidth = 100.0f;
constexpr float kWidgetsAreaHeight = 200.0f;
constexpr float kWidgetsItemHeight = 20.0f;
constexpr int kWidgetsItemCount = 50;
// The items' colours in turn, as the frame reads them back (0xRRGGBBAA).
constexpr uint32_t kWidgetsItemColours[] = {0xE04040FFu, 0x40C040FFu, 0x4060E0FFu, 0xE0C040FFu, 0xC040C0FFu};
constexpr uint32_t kWidgetsBackground = 0x000000FFu;
constexpr uint32_t kWidgetsBarTrack = 0x808080FFu;
constexpr uint32_t kWidgetsBarFill = 0x20E0E0FFu;

Color WidgetsColour(uint32_t rgba)
{
    return Color(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 8),
                 static_cast<uint8_t>(rgba));
}

// A filled rectangle laid out by `rect` against its parent.
std::shared_ptr<scene2d_new::Rect> WidgetsRect(const scene2d_new::layouts::Rectangle& rect, uint32_t rgba)
{
    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityFillRect);
    entity->SetRect(rect);
    entity->SetVisible(true);
    auto node = std::make_shared<scene2d_new::Rect>(entity);
    node->SetColor(WidgetsColour(rgba));
    return node;
}

// A bar 70 by 12 at (120, 10): a grey track, and a fill whose "PROGRESS" clip runs its right
// edge from 0 to 70 over one second.
std::shared_ptr<ProgressBar> WidgetsProgressBar()
{
    auto barEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    barEntity->SetRect({120, 10, 0, 0, 190, 22, 0, 0});
    barEntity->SetVisible(true);
    barEntity->AddChildClip(qf::Symbol("PROGRESS"), 1.0f);
    auto bar = std::make_shared<ProgressBar>(barEntity);
    bar->AppendChild(WidgetsRect({0, 0, 0, 0, 0, 0, 1, 1}, kWidgetsBarTrack));

    auto fillEntity = std::make_shared<LayoutEntity>(LayoutEntity::EntityFillRect);
    fillEntity->SetRect({0, 0, 0, 0, 0, 12, 0, 0});
    fillEntity->SetVisible(true);
    AnimationClip::StoredTrack right{"right", {{0, 0.0f, 1}, {10, 70.0f, 1}}};
    fillEntity->AddClip(std::make_shared<AnimationClip>(qf::Symbol("PROGRESS"), 0, 10, 10.0f,
                                                        AnimationClip::RepeatOnce, std::vector{right},
                                                        std::vector<AnimationClip::StoredEvent>{}));
    auto fill = std::make_shared<scene2d_new::Rect>(fillEntity);
    fill->SetColor(WidgetsColour(kWidgetsBarFill));
    bar->AppendChild(fill);
    return bar;
}

TEST(WidgetsOnMesa, ADraggedListAndAHalfFullBarDrawAsTheReference)
{
    zt::LayerMesaFrame frame(kWidgetsMesaWidth, kWidgetsMesaHeight);
    ASSERT_TRUE(frame.IsValid());
    {
        LayoutLayer layer("widgets");
        layer.SetSize(kWidgetsMesaWidth, kWidgetsMesaHeight);

        auto area = std::make_shared<Scrollable>(nullptr, Scrollable::OptionVertical);
        area->SetBox(kWidgetsAreaLeft, kWidgetsAreaTop, kWidgetsAreaWidth, kWidgetsAreaHeight, false);
        layer.AddLayoutChild(area);
        auto list = std::make_shared<UIList>(Symbol("LIST"));
        list->SetBox(kWidgetsAreaLeft, kWidgetsAreaTop, 0.0f, 0.0f, false);
        area->SetScrolledNode(list);
        list->SetPackFunction([](UIList& l, float& w, float& h) { UIList::PackVertically(l, w, h, 0); });
        for (int i = 0; i < kWidgetsItemCount; ++i) {
            auto item =
                zt::MakeTestListItem(("ITEM_" + std::to_string(i)).c_str(), kWidgetsAreaWidth, kWidgetsItemHeight);
            // One unit of gap at the bottom of each item shows the rows apart.
            item->AppendChild(WidgetsRect({0, 0, 0, 0, 0, -1, 1, 1}, kWidgetsItemColours[i % 5]));
            list->AddListItem(item);
        }
        list->Repack();
        area->Repack();

        auto bar = WidgetsProgressBar();
        layer.AddLayoutChild(bar);
        layer.OnUpdate(Timestep(16));
        bar->SetProgress(0.5f);

        // A drag upwards of 90 units over six frames, then four frames of coasting.
        const float x = kWidgetsAreaLeft + 50.0f;
        float y = kWidgetsAreaTop + 180.0f;
        layer.OnEvent(PointerPressEvent(x, y, 0));
        layer.OnUpdate(Timestep(16));
        for (int step = 0; step < 6; ++step) {
            y -= 15.0f;
            layer.OnEvent(PointerMoveEvent(x, y, 0));
            layer.OnUpdate(Timestep(16));
        }
        layer.OnEvent(PointerReleaseEvent(x, y, 0));
        for (int coast = 0; coast < 4; ++coast)
            layer.OnUpdate(Timestep(16));
        const float offset = area->GetScrollOffset();
        EXPECT_GT(offset, 90.0f);
        EXPECT_LT(offset, area->GetRange());
        EXPECT_NE(area->GetVelocity(), 0.0f);

        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(layer, pixels));

        // The item under a point of the area: content coordinate = y - top + offset.
        const auto itemColourAt = [offset](int py) {
            const float content = static_cast<float>(py) + 0.5f - kWidgetsAreaTop + std::round(offset);
            return kWidgetsItemColours[static_cast<int>(content / kWidgetsItemHeight) % 5];
        };
        struct Probe {
            const char* m_What;
            int m_X;
            int m_Y;
            uint32_t m_Expected;
        };
        const Probe probes[] = {
            {"left of the area", 5, 100, kWidgetsBackground},
            {"right of the area", 114, 100, kWidgetsBackground},
            {"below the area: the list is clipped", 50, 225, kWidgetsBackground},
            {"the bar's fill", 125, 16, kWidgetsBarFill},
            {"the bar's fill near its middle", 153, 16, kWidgetsBarFill},
            {"the bar's track past its middle", 158, 16, kWidgetsBarTrack},
            {"the bar's track at its end", 188, 16, kWidgetsBarTrack},
            {"below the bar", 150, 30, kWidgetsBackground},
        };
        for (const Probe& probe : probes)
            EXPECT_EQ(pixels.GetPixel(probe.m_X, probe.m_Y), probe.m_Expected) << probe.m_What;
        // Rows inside the area, away from the items' edges.
        for (int py = 15; py < 205; py += 7) {
            const float content = static_cast<float>(py) + 0.5f - kWidgetsAreaTop + std::round(offset);
            const float within = std::fmod(content, kWidgetsItemHeight);
            if (within < 2.0f || within > kWidgetsItemHeight - 3.0f)
                continue;
            EXPECT_EQ(pixels.GetPixel(60, py), itemColourAt(py)) << "row " << py;
        }
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/testdata/gl-references/DraggedListAndHalfBar.png"));
    }
}

} // namespace
} // namespace qf::app
