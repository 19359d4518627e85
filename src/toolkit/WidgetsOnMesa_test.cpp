// The toolkit's widgets drawn on a real offscreen context: a list of 50 items in a scrolling
// area after a drag and a few coasting frames, a progress bar at one half, and a focused text
// field with two typed characters laid over the frame as the presenting view does, against a
// reference picture and probes computed from where the content came to rest. It runs in a child
// process, since the platform object that the field needs stays for the process.
#include "toolkit/LayoutLayer.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/UIListItem.h"
#include "platform/linux/freetype/FreeTypeFace.h"
#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/TextInputOverlay.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/TextNode.h"

#include "qf/renderer/FramePixels.h"

#include "LayerMesaFrame.h"
#include "ListTestSupport.h"
#include "ReferenceImage.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::AnimationClip;
using scene2d_new::layouts::FontDescription;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;
using scene2d_new::layouts::TextEntity;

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
// The native field's own look.
constexpr uint32_t kWidgetsFieldBox = 0xFFFFFFFFu;
constexpr uint32_t kWidgetsFieldBorder = 0xB0B0B0FFu;
constexpr uint32_t kWidgetsFieldCaret = 0x007AFFFFu;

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

// The published sans font at `size` points.
std::shared_ptr<FontUIFont> WidgetsFont(float size)
{
    // The path is one literal: g++ 12 warns wrongly about a joined temporary
    // once other sources share this file's compilation batch.
    std::ifstream file(ZT_PUBLISHED_CONTENT_DIR "/fonts/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::shared_ptr<FreeTypeFace> face = FreeTypeFace::OpenBytes(std::move(bytes));
    return face ? std::make_shared<FontUIFont>("DejaVuSans", size, std::move(face)) : nullptr;
}

// A field 70 by 34 at (120, 40) whose black text node, inset by 5, has `font`.
std::shared_ptr<TextInputWidget> WidgetsTextField(const FontDescription& font)
{
    auto textEntity = std::make_shared<TextEntity>();
    textEntity->SetRect({5, 5, 0, 0, -5, -5, 1, 1});
    textEntity->SetVisible(true);
    textEntity->m_FontDescription = &font;
    auto field = std::make_shared<TextInputWidget>(nullptr);
    field->SetBox(120.0f, 40.0f, 70.0f, 34.0f, false);
    auto text = std::make_shared<scene2d_new::Text>(textEntity);
    // The field takes the text node's colour.
    text->SetColor(Color(0, 0, 0, 255));
    field->AppendChild(text);
    return field;
}

void RunWidgetsOnMesa()
{
    Platform::SetMainThread();
    // The field is the host's, as the host installs it when it starts.
    ITextInputView::InstallFactory(&TextInputViewBridge::Create);
    zt::LayerMesaFrame frame(kWidgetsMesaWidth, kWidgetsMesaHeight);
    ASSERT_TRUE(frame.IsValid());
    FontDescription fieldFont;
    fieldFont.m_Font = WidgetsFont(16.0f);
    ASSERT_TRUE(fieldFont.m_Font);
    TextInputOverlay overlay;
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
        auto field = WidgetsTextField(fieldFont);
        layer.AddLayoutChild(field);
        field->Setup(L"", -1);
        m3g::FramePixels pixels;
        // A game frame: the update, then the drawing, which shows the field from the second on.
        const auto gameFrame = [&layer, &frame, &pixels] {
            layer.OnUpdate(Timestep(16));
            ASSERT_TRUE(frame.Draw(layer, pixels));
        };
        gameFrame();
        bar->SetProgress(0.5f);
        gameFrame();
        field->Focus();
        ASSERT_TRUE(field->GetView()->HasFocus());
        auto* host = static_cast<TextInput*>(field->GetView()->GetViewHandle().m_View);
        host->InsertText(L"A");
        host->InsertText(L"T");

        // A drag upwards of 90 units over six frames, then four frames of coasting.
        const float x = kWidgetsAreaLeft + 50.0f;
        float y = kWidgetsAreaTop + 180.0f;
        layer.OnEvent(PointerPressEvent(x, y, 0));
        gameFrame();
        for (int step = 0; step < 6; ++step) {
            y -= 15.0f;
            layer.OnEvent(PointerMoveEvent(x, y, 0));
            gameFrame();
        }
        layer.OnEvent(PointerReleaseEvent(x, y, 0));
        for (int coast = 0; coast < 3; ++coast)
            gameFrame();
        layer.OnUpdate(Timestep(16));
        ASSERT_TRUE(field->GetView()->IsVisible());
        ASSERT_TRUE(frame.Draw(layer, pixels, [&overlay](uint32_t buffer, int width, int height) {
            EXPECT_EQ(overlay.Draw(buffer, width, height, 1), 1);
        }));
        const float offset = area->GetScrollOffset();
        EXPECT_GT(offset, 90.0f);
        EXPECT_LT(offset, area->GetRange());
        EXPECT_NE(area->GetVelocity(), 0.0f);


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
        // The field: its border and box around the text line, the two characters and the caret.
        const BaseRectangle<int> box = field->GetFieldBounds();
        ASSERT_GT(box.height, 10);
        EXPECT_EQ(pixels.GetPixel(box.x, box.y), kWidgetsFieldBorder);
        EXPECT_EQ(pixels.GetPixel(box.x + box.width - 1, box.y + box.height - 1), kWidgetsFieldBorder);
        EXPECT_EQ(pixels.GetPixel(box.x + box.width - 4, box.y + box.height / 2), kWidgetsFieldBox);
        int textPixels = 0;
        int caretPixels = 0;
        for (int py = box.y; py < box.y + box.height; ++py) {
            for (int px = box.x; px < box.x + box.width; ++px) {
                // Black text, smoothed at its edges: the dark pixels.
                const uint32_t pixel = pixels.GetPixel(px, py);
                const bool dark = (pixel >> 24) < 0x60 && ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60;
                textPixels += dark ? 1 : 0;
                caretPixels += pixel == kWidgetsFieldCaret ? 1 : 0;
            }
        }
        EXPECT_GT(textPixels, 10);
        EXPECT_GT(caretPixels, 10);
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/toolkit/testdata/gl-references/DraggedListBarAndField.png"));
        overlay.Release();
    }
}

TEST(WidgetsOnMesa, ADraggedListAHalfFullBarAndAFocusedFieldDrawAsTheReference)
{
    zt::RunInChildProcess(&RunWidgetsOnMesa);
}

} // namespace
} // namespace qf::app
