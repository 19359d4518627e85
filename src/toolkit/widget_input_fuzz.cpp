// Feeds fuzzed pointer sequences, frames and calls into a screen with a
// scrolling area around a list, buttons and a progress bar, and checks after
// every step that the area's offset and velocity stay finite and that it
// tracks a pointer exactly while a gesture is under way.
//
// Input: a first byte of options (bit 0: a horizontal area, else vertical;
// bit 1: low friction; bit 2: the area centres content that fits), then
// steps. A step byte's bits 0-2 choose the step:
// 0-3 pointer press, move, release, cancel: bits 3-7 modulo 3 the pointer
//     id; two signed bytes follow for x and y, in units of 2;
// 4   a frame of (bits 3-7) x 5 milliseconds, update then draw;
// 5   a draw alone;
// 6   SetProgress: one signed byte follows, the value in hundredths;
// 7   by bits 3-4: select the item of the next byte's number (modulo 22, so
//     some are absent), snap to the offset of the next signed byte x 8,
//     centre on the next byte x 4 with an animated move, or the bar's
//     attention clip.
#include "toolkit/ProgressBar.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using qf::app::Scrollable;
using qf::scene2d_new::layouts::LayoutEntity;

constexpr int kWidgetFuzzItemCount = 20;

struct WidgetFuzzScreen {
    explicit WidgetFuzzScreen(uint8_t options)
    {
        const bool horizontal = (options & 1) != 0;
        m_Screen = std::make_shared<qf::app::LayoutWidget>();
        m_Screen->SetBox(0.0f, 0.0f, 400.0f, 300.0f, false);

        uint8_t areaOptions = horizontal ? Scrollable::OptionHorizontal : Scrollable::OptionVertical;
        if ((options & 4) != 0)
            areaOptions |= Scrollable::OptionCentreWhenFits;
        m_Area = std::make_shared<Scrollable>(nullptr, areaOptions);
        m_Area->SetBox(20.0f, 20.0f, 200.0f, 100.0f, false);
        m_Area->EnableLowFriction((options & 2) != 0);
        m_Screen->AppendChild(m_Area);

        // A sorted list of items, by identifier, packed along the area's axis.
        m_List = std::make_shared<qf::app::UIList>(qf::app::Symbol("LIST"));
        m_List->SetPackFunction([horizontal](qf::app::UIList& list, float& width, float& height) {
            if (horizontal)
                qf::app::UIList::PackHorizontally(list, width, height, 0);
            else
                qf::app::UIList::PackVertically(list, width, height, 0);
        });
        m_List->SetSortFunction([](const qf::scene2d_new::NodePtr& a, const qf::scene2d_new::NodePtr& b) {
            return std::string(a->GetIdentifier().c_str()).compare(b->GetIdentifier().c_str());
        });
        for (int i = 0; i < kWidgetFuzzItemCount; ++i) {
            // Added out of order, so the sort has work to do.
            const int number = (i * 7) % kWidgetFuzzItemCount;
            auto item = std::make_shared<qf::app::UIListItem>(ItemName(number), std::shared_ptr<LayoutEntity>());
            item->SetBox(0.0f, 0.0f, horizontal ? 40.0f : 180.0f, horizontal ? 90.0f : 30.0f, false);
            m_List->AddListItem(item);
        }
        m_Area->SetScrolledNode(m_List);

        for (int i = 0; i < 2; ++i) {
            auto button = std::make_shared<qf::app::UIButton>(std::shared_ptr<LayoutEntity>());
            button->SetBox(240.0f, 20.0f + 60.0f * static_cast<float>(i), 100.0f, 40.0f, false);
            m_Screen->AppendChild(button);
        }
        m_Bar = std::make_shared<qf::app::ProgressBar>(std::shared_ptr<LayoutEntity>());
        m_Bar->SetBox(20.0f, 200.0f, 200.0f, 20.0f, false);
        m_Screen->AppendChild(m_Bar);
    }

    static qf::app::Symbol ItemName(int number)
    {
        return qf::app::Symbol(("ITEM_" + std::to_string(number)).c_str());
    }

    std::shared_ptr<qf::app::LayoutWidget> m_Screen;
    std::shared_ptr<Scrollable> m_Area;
    std::shared_ptr<qf::app::UIList> m_List;
    std::shared_ptr<qf::app::ProgressBar> m_Bar;
    qf::SpriteGraphics m_Graphics;
};

void WidgetFuzzPointer(WidgetFuzzScreen& screen, int kind, float x, float y, int pointer)
{
    switch (kind) {
    case 0: screen.m_Screen->SendEvent(qf::PointerPressEvent(x, y, pointer)); break;
    case 1: screen.m_Screen->SendEvent(qf::PointerMoveEvent(x, y, pointer)); break;
    case 2: screen.m_Screen->SendEvent(qf::PointerReleaseEvent(x, y, pointer)); break;
    default: screen.m_Screen->SendEvent(qf::PointerCancelEvent(x, y, pointer)); break;
    }
}

void WidgetFuzzCall(WidgetFuzzScreen& screen, int which, uint8_t argument)
{
    switch (which) {
    case 0: screen.m_List->SelectItem(WidgetFuzzScreen::ItemName(argument % (kWidgetFuzzItemCount + 2))); break;
    case 1: screen.m_Area->SnapToOffset(static_cast<float>(static_cast<int8_t>(argument)) * 8.0f); break;
    case 2:
        screen.m_Area->MoveCenterToX(static_cast<float>(argument) * 4.0f);
        screen.m_Area->MoveCenterToY(static_cast<float>(argument) * 4.0f);
        break;
    default: screen.m_Bar->ShowAttention(); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    WidgetFuzzScreen screen(data[0]);
    screen.m_Screen->OnDraw(screen.m_Graphics);
    size_t at = 1;
    while (at < size) {
        const uint8_t step = data[at++];
        const int kind = step & 7;
        const int high = step >> 3;
        if (kind <= 3) {
            if (at + 2 > size)
                break;
            const float x = static_cast<float>(static_cast<int8_t>(data[at])) * 2.0f;
            const float y = static_cast<float>(static_cast<int8_t>(data[at + 1])) * 2.0f;
            at += 2;
            WidgetFuzzPointer(screen, kind, x, y, high % 3);
        } else if (kind == 4) {
            screen.m_Screen->OnUpdate(qf::Timestep(high * 5));
            screen.m_Screen->OnDraw(screen.m_Graphics);
        } else if (kind == 5) {
            screen.m_Screen->OnDraw(screen.m_Graphics);
        } else {
            if (at + 1 > size)
                break;
            const uint8_t argument = data[at++];
            if (kind == 6)
                screen.m_Bar->SetProgress(static_cast<float>(static_cast<int8_t>(argument)) * 0.01f);
            else
                WidgetFuzzCall(screen, high & 3, argument);
        }
        const Scrollable& area = *screen.m_Area;
        if (!std::isfinite(area.GetScrollOffset()) || !std::isfinite(area.GetVelocity()))
            __builtin_trap();
        // A gesture is under way exactly while a pointer is tracked.
        if ((area.GetGestureState() == Scrollable::GestureIdle) != (area.GetTrackedPointer() == -1))
            __builtin_trap();
    }
    return 0;
}
