// The game widget base: the event policy, lookups, texts, button wiring,
// custom properties, the end-of-clip handler and safe removal.
#include "LayoutWidget.h"

#include "GameUIEvents.h"
#include "LayoutLayerRoot.h"
#include "UIButton.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::NodePtr;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// A widget that notes the identifier of every event its own handler sees.
class RecordingWidget : public LayoutWidget {
public:
    RecordingWidget() = default;
    explicit RecordingWidget(const std::shared_ptr<LayoutEntity>& entity) : LayoutWidget(entity) {}

    // Notes the identifier before handing the event to the base, so it is recorded whatever the
    // base decides, and the base's answer is returned unchanged.
    bool OnEvent(const Event& event) override
    {
        m_Seen.push_back(event.m_Type);
        return LayoutWidget::OnEvent(event);
    }

    bool Saw(int32_t type) const { return std::find(m_Seen.begin(), m_Seen.end(), type) != m_Seen.end(); }

    // In order of arrival with repeats kept; it grows until a test clears it.
    std::vector<int32_t> m_Seen;
};

// A well-formed event of each identifier the tables use.
std::unique_ptr<Event> MakeEventOfType(int32_t type)
{
    using namespace scene2d_new::layouts;
    // Identifiers with an event class of their own get an object of that class, so a handler that
    // casts by identifier finds the fields it expects.
    switch (type) {
    case EventPointerPress:
    case EventPointerMove:
    case EventPointerRelease:
    case EventPointerCancel:
        // Four identifiers share this class, so the type is passed on; the point 10, 10 lies
        // inside the 100 by 100 boxes of the test.
        return std::make_unique<PointerEvent>(type, 10.0f, 10.0f, 0);
    case EventPointerBlock:
        return std::make_unique<PointerBlockEvent>(10.0f, 10.0f, 0);
    case EventTexturePackChangedLayout:
        return std::make_unique<TexturePackChangedLayoutEvent>(std::vector<std::shared_ptr<TexturePack>>(), false);
    case EventLocalizeLayout:
        return std::make_unique<LocalizeLayoutEvent>(TextManager::GetInstance());
    case EventActivateClipLayout:
        return std::make_unique<ActivateClipLayoutEvent>(qf::Symbol("NO_CLIP"), 0.0f, false, 1.0f, nullptr);
    case EventClipSignalLayout:
        return std::make_unique<ClipSignalLayoutEvent>(qf::Symbol("NO_CLIP"), nullptr, 1);
    case EventSetAnimationTimeLayout:
        return std::make_unique<SetAnimationTimeLayoutEvent>(0.0f, nullptr);
    case EventStopClipLayout:
        return std::make_unique<StopClipLayoutEvent>(qf::Symbol("NO_CLIP"), nullptr);
    case EventClipEventLayout:
        return std::make_unique<ClipEventLayoutEvent>("NOT_A_CUE", "", nullptr, nullptr);
    case EventRefresh:
        return std::make_unique<RefreshEvent>(0);
    case EventSafeRemove:
        return std::make_unique<SafeRemoveEvent>(nullptr);
    default:
        // Identifiers without a case, such as the bare numbers 26, 27, 35 and 1014 in the table,
        // travel as a plain event.
        return std::make_unique<Event>(type);
    }
}

// The widget has no layout entity, so its area comes from the box set here.
std::shared_ptr<RecordingWidget> MakeBoxed(float width, float height)
{
    auto widget = std::make_shared<RecordingWidget>();
    widget->SetBox(0.0f, 0.0f, width, height, false);
    return widget;
}

// T must be constructible from a layout entity pointer and accept an empty one.
template <class T>
std::shared_ptr<T> MakeNamed(const char* name)
{
    auto node = std::make_shared<T>(std::shared_ptr<LayoutEntity>());
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

// Each row sends one event to a parent holding one child and expects both to see it or neither, so
// the parent's look decides for its child as well.
TEST(LayoutWidget, HiddenOrTransparentWidgetsGetOnlyTheRefreshAndLayoutEvents)
{
    // AlphaOne is the smallest alpha above zero, which pins the limit: a pointer press is withheld
    // at 0 and delivered at 1.
    enum Look { Hidden, AlphaZero, AlphaOne };
    struct Case {
        int32_t m_Event;
        Look m_Look;
        bool m_Delivered;
    };
    // Neighbouring identifiers can differ: for a hidden parent 26 is withheld and 27 delivered.
    const Case cases[] = {
        {EventPointerPress, Hidden, false},     {EventPointerPress, AlphaZero, false},
        {EventPointerPress, AlphaOne, true},    {EventPointerRelease, Hidden, false},
        {EventAppDeactivate, Hidden, false},    {EventNodeAdd, AlphaZero, false},
        {26, Hidden, false},                    {27, Hidden, true},
        {EventTexturePackChangedLayout, Hidden, true}, {EventActivateClipLayout, Hidden, true},
        {EventClipSignalLayout, AlphaZero, true}, {EventSetAnimationTimeLayout, Hidden, true},
        {EventStopClipLayout, Hidden, true},
        {EventLocalizeLayout, AlphaZero, true}, {EventClipEventLayout, Hidden, true},
        {35, Hidden, false},                    {EventRefresh, Hidden, true},
        {EventSafeRemove, Hidden, false},       {EventGoalChanged, Hidden, true},
        {EventGoalChanged, AlphaZero, true},    {EventZebChanged, Hidden, false},
        {EventPortraitRefresh, Hidden, true},   {EventPointerBlock, AlphaZero, false},
        {EventPointerBlock, AlphaOne, true},    {1014, Hidden, false},
    };
    for (const Case& c : cases) {
        // All rows share the same two expectations, so the trace tells which row failed.
        SCOPED_TRACE(testing::Message() << "event " << c.m_Event << " look " << c.m_Look);
        // New widgets for each row keep looks and recorded events from carrying over.
        auto parent = MakeBoxed(100, 100);
        auto child = MakeBoxed(100, 100);
        parent->AppendChild(child);
        // Drops anything the parent noted while the child was attached, so that only the event
        // sent below counts for it.
        parent->m_Seen.clear();
        if (c.m_Look == Hidden)
            parent->SetVisible(false);
        Color color = parent->GetColor();
        // A hidden parent keeps full alpha, so visibility alone can withhold its event.
        color.m_A = c.m_Look == AlphaZero ? 0 : (c.m_Look == AlphaOne ? 1 : 255);
        parent->SetColor(color);
        // The temporary event lives until this statement ends, which covers the whole dispatch.
        parent->SendEvent(*MakeEventOfType(c.m_Event));
        EXPECT_EQ(parent->Saw(c.m_Event), c.m_Delivered);
        // The child's own visibility and colour are never changed here, so only the parent's look
        // varies between rows.
        EXPECT_EQ(child->Saw(c.m_Event), c.m_Delivered);
    }
}

} // namespace
} // namespace qf::app
