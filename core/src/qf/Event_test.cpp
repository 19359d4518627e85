// Events: display names, printing, cloning for later delivery and copying.
#include "qf/ApplicationEvents.h"
#include "qf/Event.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

using UnnamedEvent = qf::BaseEvent<5, qf::_BaseEventName>;
using SetAnimationTimeEvent = qf::BaseEvent<qf::EventSetAnimationTimeLayout, qf::_SetAnimationTimeLayoutEventName>;
using DebugMenuItemClickEvent = qf::BaseEvent<qf::EventDebugMenuItemClick, qf::_DebugMenuItemClickEventName>;

// The tests build engine events and look at them mostly as a receiver would, through the Event
// base: the printed name, the identifier, and whether Clone gives a copy. Name cases are table
// driven, while pointer events are cloned in a loop that relies on their identifiers being
// consecutive. Together they fix the difference between classes that provide their own Clone and
// those that inherit the empty one.
TEST(Event, ToCStringNamesTheEvent)
{
    struct Case {
        const char* what;
        // A factory per row lets events of different classes share one table, each made only when
        // its row runs.
        std::function<std::unique_ptr<qf::Event>()> make;
        std::string expected;
    };
    // The pointer rows pin the conversion to integers: halves go away from zero (-2.5 prints -3),
    // -0.4 prints 0 without a minus sign, 1e30 is held at the largest 32-bit integer, and
    // not-a-number prints 0.
    const Case cases[] = {
        { "application activate", [] { return std::make_unique<qf::AppActivateEvent>(); }, "AppActivateEvent" },
        { "application resume", [] { return std::make_unique<qf::AppResumeEvent>(); }, "AppResumeEvent" },
        { "layer unexpose", [] { return std::make_unique<qf::LayerUnexposeEvent>(); }, "LayerUnexposeEvent" },
        { "layer resize", [] { return std::make_unique<qf::LayerResizeEvent>(3, 4); }, "LayerResizeEvent" },
        { "name differs from the class", [] { return std::make_unique<SetAnimationTimeEvent>(); },
          "SetAnimationTimeEvent" },
        { "name without Event", [] { return std::make_unique<DebugMenuItemClickEvent>(); }, "DebugMenuItemClick" },
        { "base name", [] { return std::make_unique<UnnamedEvent>(); }, "" },
        { "plain event: its class", [] { return std::make_unique<qf::Event>(1002); }, "qf::Event" },
        { "pointer rounds to nearest", [] { return std::make_unique<qf::PointerPressEvent>(10.4f, 20.6f, 3); },
          "PointerEvent(type=1, x=10, y=21, pointer=3)" },
        { "pointer negative halves", [] { return std::make_unique<qf::PointerCancelEvent>(-2.5f, -0.4f, 0); },
          "PointerEvent(type=4, x=-3, y=0, pointer=0)" },
        { "pointer far off and not a number",
          [] { return std::make_unique<qf::PointerMoveEvent>(1e30f, std::nanf(""), -1); },
          "PointerEvent(type=2, x=2147483647, y=0, pointer=-1)" },
    };
    for (const Case& c : cases) {
        std::unique_ptr<qf::Event> event = c.make();
        EXPECT_EQ(std::string(event->ToCString().c_str()), c.expected) << c.what;
    }
}

// Literal numbers are used so that a change to the enum itself is noticed; comparing with the enum
// names would pass after any renumbering.
TEST(Event, IdentifiersOfTheInstances)
{
    EXPECT_EQ(qf::AppActivateEvent().m_Type, 23);
    EXPECT_EQ(qf::AppDeactivateEvent().m_Type, 24);
    EXPECT_EQ(qf::AppSuspendEvent().m_Type, 25);
    EXPECT_EQ(qf::AppResumeEvent().m_Type, 26);
    EXPECT_EQ(qf::LayerExposeEvent().m_Type, 7);
    EXPECT_EQ(qf::LayerRemoveEvent().m_Type, 10);
    qf::LayerResizeEvent resize(640, 480);
    EXPECT_EQ(resize.m_Type, 11);
    EXPECT_EQ(resize.m_Width, 640);
    EXPECT_EQ(resize.m_Height, 480);
}

TEST(Event, PointerEventsCloneAsTheirOwnClass)
{
    const qf::PointerPressEvent press(1.5f, 2.5f, 0);
    const qf::PointerMoveEvent move(-3.0f, 4.0f, 1);
    const qf::PointerReleaseEvent release(5.0f, 6.25f, 2);
    const qf::PointerCancelEvent cancel(7.0f, 8.0f, 3);
    // The order must follow identifiers 1 to 4, since expectedType is simply counted up once per
    // element.
    const qf::PointerEvent* originals[] = { &press, &move, &release, &cancel };
    int32_t expectedType = qf::EventPointerPress;
    for (const qf::PointerEvent* original : originals) {
        std::shared_ptr<qf::Event> copy = original->Clone();
        // A fatal assertion, because the lines below dereference the copy.
        ASSERT_TRUE(copy) << expectedType;
        EXPECT_NE(copy.get(), original);
        // typeid of a dereferenced polymorphic object gives its run-time class, so a clone sliced
        // to PointerEvent would fail here even with equal fields.
        EXPECT_EQ(typeid(*copy), typeid(*original));
        auto* pointer = dynamic_cast<qf::PointerEvent*>(copy.get());
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer->m_Type, expectedType);
        EXPECT_EQ(pointer->m_X, original->m_X);
        EXPECT_EQ(pointer->m_Y, original->m_Y);
        EXPECT_EQ(pointer->m_Pointer, original->m_Pointer);
        ++expectedType;
    }
}

TEST(Event, EventsWithoutTheirOwnCloneCannotBeKept)
{
    EXPECT_FALSE(qf::Event(42).Clone());
    EXPECT_FALSE(qf::AppActivateEvent().Clone());
    EXPECT_FALSE(qf::LayerResizeEvent(1, 2).Clone());
    // Even with a press identifier, a plain PointerEvent gives no copy; cloning belongs to the
    // concrete classes, not to the identifier.
    EXPECT_FALSE(qf::PointerEvent(qf::EventPointerPress, 1.0f, 2.0f, 0).Clone());
}

TEST(Event, CopiesKeepTheIdentifier)
{
    qf::Event plain(1005);
    qf::Event copy(plain);
    EXPECT_EQ(copy.m_Type, 1005);
    qf::Event assigned(1);
    // Assignment replaces the identifier too: the event built as 1 becomes 1005.
    assigned = plain;
    EXPECT_EQ(assigned.m_Type, 1005);

    qf::AppSuspendEvent suspend;
    qf::AppSuspendEvent suspendCopy(suspend);
    EXPECT_EQ(suspendCopy.m_Type, qf::EventAppSuspend);
    // The copy is still an AppSuspendEvent, so its virtual name survives along with the number.
    EXPECT_EQ(std::string(suspendCopy.ToCString().c_str()), "AppSuspendEvent");
}

} // namespace
