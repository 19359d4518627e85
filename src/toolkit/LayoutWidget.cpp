// The game widget base: lookups, texts, button wiring, the event policy and
// safe removal.
#include "toolkit/LayoutWidget.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "toolkit/Scrollable.h"
#include "qf/PointerEvent.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextNode.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

namespace qf::app {

namespace {

// Pointer positions are taken to whole units before hit tests.
int LayoutWidgetWholeUnits(float value)
{
    // Adding half before the floor rounds to the nearest unit and sends halves upward: 99.4
    // becomes 99, 99.6 becomes 100 and -0.9 becomes -1. A plain cast would cut toward zero and
    // pull -0.9 onto 0, inside a box that starts there.
    return static_cast<int>(std::floor(value + 0.5f));
}

// The clip-event name that asks for an interface sound.
constexpr char kPlaySoundClipEvent[] = "PLAY_SOUND";

} // namespace

bool LayoutWidget::IsDeliveredWhenHidden(int32_t eventType)
{
    // Both ends of the range count: 27 and 34 pass, 26 and 35 do not. SendEvent asks this before
    // it looks at the widget's own visibility, so an identifier missing here never reaches a
    // hidden widget or its children.
    return (eventType >= 27 && eventType <= 34) || eventType == EventRefresh || eventType == EventGoalChanged ||
           eventType == EventPortraitRefresh;
}

LayoutWidget::LayoutWidget() : m_IsBlocking(false)
{
}

LayoutWidget::LayoutWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : Widget(entity), m_IsBlocking(false)
{
}

LayoutWidget::~LayoutWidget()
{
    // Releases what the handler captured while the widget still has all its members.
    m_AnimEndHandler = nullptr;
}

// --- events -------------------------------------------------------------------------------

bool LayoutWidget::SendEvent(const Event& event)
{
    // Returning here skips the children as well, so hiding a widget cuts off its whole subtree.
    // Only an alpha of exactly 0 counts as transparent; at alpha 1 the widget still takes input.
    if (!IsDeliveredWhenHidden(event.m_Type) && (!GetVisible() || GetColor().m_A == 0))
        return false;
    // The widget's own handler comes before the children, and a true result keeps the event from
    // them. A blocking widget relies on this: it has already passed a press that hit it to its
    // children, and they must not get it twice.
    if (OnEvent(event))
        return true;
    return SendEventToChildren(event);
}

bool LayoutWidget::OnEvent(const Event& event)
{
    if (m_IsBlocking) {
        // A press that misses the widget falls through to the base handler, so blocking affects
        // only the widget's own area.
        if (event.m_Type == EventPointerPress && OnPointerPressedWhenBlockingEvent(event))
            return true;
        if (event.m_Type == EventPointerBlock &&
            OnPointerBlockedWhenBlockingEvent(static_cast<const PointerBlockEvent&>(event)))
            return true;
    }
    // The handler here returns false even after running the armed callback, so the base class
    // still sees the signal. An override that returns true would keep it from the base.
    if (event.m_Type == EventClipSignalLayout &&
        OnAnimationEndEvent(static_cast<const scene2d_new::layouts::ClipSignalLayoutEvent&>(event)))
        return true;
    if (event.m_Type == EventClipEventLayout &&
        OnClipEventLayoutEvent(static_cast<const scene2d_new::layouts::ClipEventLayoutEvent&>(event)))
        return true;
    return Widget::OnEvent(event);
}

bool LayoutWidget::HitsPoint(float x, float y)
{
    return HitTest(LayoutWidgetWholeUnits(x), LayoutWidgetWholeUnits(y));
}

bool LayoutWidget::OnPointerPressedWhenBlockingEvent(const Event& event)
{
    const PointerEvent& press = static_cast<const PointerEvent&>(event);
    if (!HitsPoint(press.m_X, press.m_Y))
        return false;
    // This names the base version on purpose: the virtual OnEvent would lead straight back here
    // and never end. Both results are ignored, because the press is consumed even when neither the
    // widget nor a child wanted it.
    Widget::OnEvent(event);
    SendEventToChildren(event);
    return true;
}

bool LayoutWidget::OnPointerBlockedWhenBlockingEvent(const PointerBlockEvent& event)
{
    // The children are not asked once the probe hits: a true result ends SendEvent before it
    // reaches them.
    return HitsPoint(event.m_X, event.m_Y);
}

bool LayoutWidget::OnAnimationEndEvent(const scene2d_new::layouts::ClipSignalLayoutEvent& event)
{
    // Only a signal from a direct child counts; one from a grandchild has another parent and is
    // left alone, without disarming the handler.
    if (event.m_Node == nullptr || event.m_Node->GetParent() != this)
        return false;
    // An empty clip means that nothing is armed. Without the first test, a signal with an empty
    // name would match the disarmed state.
    if (m_AnimEndClip == qf::Symbol() || event.m_Name != m_AnimEndClip)
        return false;
    // Disarmed before the call, so the handler may arm a new one.
    AnimEndHandler handler = std::move(m_AnimEndHandler);
    // A moved-from std::function may hold anything, so it is emptied explicitly.
    m_AnimEndHandler = nullptr;
    m_AnimEndClip = qf::Symbol();
    // A clip can be armed with an empty handler, and calling an empty std::function throws. The
    // callable runs from the local variable, so arming a new one from inside does not destroy the
    // one that is running.
    if (handler)
        handler();
    return false;
}

bool LayoutWidget::OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event)
{
    // The null test must come first, as strcmp may not be given null. The comparison covers the
    // whole name and its case, so "play_sound" is no cue.
    if (event.m_EventType == nullptr || std::strcmp(event.m_EventType, kPlaySoundClipEvent) != 0)
        return false;
    // A cue without a value is still consumed, with the empty string as its sound name.
    PlaySound(Symbol(event.m_Value != nullptr ? event.m_Value : ""));
    return true;
}

bool LayoutWidget::BroadcastEvent(const Event& event)
{
    if (event.m_Type != EventPointerBlock)
        return Widget::BroadcastEvent(event);
    // A hidden widget is skipped before any conversion. Full transparency is caught later, in
    // SendEvent, since a block probe is not among the events delivered when hidden.
    if (!GetVisible())
        return false;
    const PointerBlockEvent& block = static_cast<const PointerBlockEvent&>(event);
    int x = LayoutWidgetWholeUnits(block.m_X);
    int y = LayoutWidgetWholeUnits(block.m_Y);
    // Turns the parent's coordinates into the widget's own, in place: for a widget whose box
    // starts at x 200, a probe at 250 becomes 50.
    TransformCoordinate(x, y);
    // The converted position goes into a new event, so the caller's event keeps its coordinates
    // for the other widgets it is sent to.
    return SendEvent(PointerBlockEvent(static_cast<float>(x), static_cast<float>(y), block.m_Pointer));
}

bool LayoutWidget::CanUpdateRest() const
{
    // Compares the exact dynamic type: true for a plain LayoutWidget, false for every derived
    // class that does not override this.
    return typeid(*this) == typeid(LayoutWidget);
}

void LayoutWidget::OnDraw(SpriteGraphics& graphics)
{
    Widget::OnDraw(graphics);
    if (!Tweaks::UI_DEBUG || !m_IsBlocking)
        return;
    graphics.Push();
    // The colour change stays between this push and its pop, so it does not leak into later
    // drawing. The pops run in the reverse order of the pushes.
    graphics.PushAppearance();
    graphics.SetColor(Color::DARK_CYAN);
    graphics.FillRect(GetBounds());
    graphics.PopAppearance();
    graphics.Pop();
}

void LayoutWidget::Repack()
{
}

void LayoutWidget::PlaySound(const Symbol& sound)
{
    sound::GameSoundManager::GetInstance().PlaySound2D(sound);
}

// --- tree changes -------------------------------------------------------------------------

void LayoutWidget::AppendChild(const NodePtr& child)
{
    // The test goes by name, whatever the node's class. The creating lookups are affected too: a
    // node they make under this name is returned but never joins the tree.
    if (child && child->GetIdentifier() == Symbol(PLACEHOLDER).GetSymbol())
        return;
    Widget::AppendChild(child);
}

void LayoutWidget::Orphan(const std::shared_ptr<LayoutWidget>& widget)
{
    if (!widget)
        return;
    // The cast of a null parent gives null, so a widget that is already detached is left as it is.
    if (auto* parent = dynamic_cast<scene2d_new::Group*>(widget->GetParent()))
        parent->RemoveChild(widget);
}

void LayoutWidget::RemoveSafely()
{
    auto* parent = dynamic_cast<scene2d_new::Group*>(GetParent());
    if (parent == nullptr)
        return;
    // The event needs an owning pointer, and the parent's child list is where one to this widget
    // is found.
    NodePtr self;
    for (const NodePtr& child : parent->GetChildren()) {
        if (child.get() == this) {
            self = child;
            break;
        }
    }
    if (!self)
        return;
    // Posted only after the loop, because the removal changes the list that was being walked. The
    // event shares ownership, so the widget outlives its detachment while this call runs.
    PostEvent(SafeRemoveEvent(std::move(self)));
}

void LayoutWidget::SetAnimEndHandler(const qf::Symbol& clip, AnimEndHandler handler)
{
    m_AnimEndClip = clip;
    m_AnimEndHandler = std::move(handler);
}

void LayoutWidget::ClearAnimEndHandler()
{
    m_AnimEndClip = qf::Symbol();
    m_AnimEndHandler = nullptr;
}

// --- lookups ------------------------------------------------------------------------------

bool LayoutWidget::IsNodeCorrectStringID(const CString& name, const NodePtr& node)
{
    return node && node->GetIdentifier() == qf::Symbol(name);
}

bool LayoutWidget::IsNodeCorrectSymbolID(const Symbol& symbol, const NodePtr& node)
{
    return node && node->GetIdentifier() == symbol.GetSymbol();
}

LayoutWidget::NodePtr LayoutWidget::GetNode(const CString& name)
{
    return Find([&name](const NodePtr& node) { return IsNodeCorrectStringID(name, node); });
}

LayoutWidget::NodePtr LayoutWidget::GetNodeFromSymbol(const Symbol& symbol)
{
    return Find([&symbol](const NodePtr& node) { return IsNodeCorrectSymbolID(symbol, node); });
}

LayoutWidget::NodePtr LayoutWidget::FindNodeInNodeFromSymbol(const Symbol& symbol, const NodePtr& node)
{
    if (!node)
        return {};
    return node->Find([&symbol](const NodePtr& candidate) { return IsNodeCorrectSymbolID(symbol, candidate); });
}

// --- texts --------------------------------------------------------------------------------

namespace {

// Shows the identifier's text on the node, or hides the node for the empty
// identifier.
void LayoutWidgetApplyStringID(const std::shared_ptr<scene2d_new::Text>& text, const Symbol& stringID)
{
    // Empty when the name was not found or belongs to a node that is no text.
    if (!text)
        return;
    if (static_cast<int>(stringID) == 0) {
        text->SetVisible(false);
        return;
    }
    // An earlier empty identifier may have hidden the node, so it is shown again each time.
    text->SetVisible(true);
    StringHelper::GetInstance().SetTextNodeString(text, stringID);
}

} // namespace

void LayoutWidget::SetStringID(const Symbol& node, const Symbol& stringID)
{
    LayoutWidgetApplyStringID(GetCastNodeFromSymbolNoCreate<scene2d_new::Text>(node), stringID);
}

void LayoutWidget::SetStringID(const CString& node, const Symbol& stringID)
{
    LayoutWidgetApplyStringID(GetCastNodeNoCreate<scene2d_new::Text>(node), stringID);
}

void LayoutWidget::SetStringID(const char* node, const Symbol& stringID)
{
    // The explicit CString selects the other overload; passing `node` on unchanged would call this
    // function again.
    SetStringID(CString(node), stringID);
}

void LayoutWidget::SetStringValue(const Symbol& node, const String& text)
{
    GetCastNodeFromSymbol<scene2d_new::Text>(node)->SetText(text);
}

void LayoutWidget::SetStringValue(const CString& node, const String& text)
{
    if (std::shared_ptr<scene2d_new::Text> found = GetCastNodeNoCreate<scene2d_new::Text>(node))
        found->SetText(text);
}

void LayoutWidget::SetStringValue(const char* node, const String& text)
{
    SetStringValue(CString(node), text);
}

void LayoutWidget::SetLayoutWidgetString(const Symbol& widget, const Symbol& stringID)
{
    std::shared_ptr<LayoutWidget> found = GetCastNodeFromSymbolNoCreate<LayoutWidget>(widget);
    if (!found)
        return;
    // Only direct children are looked at, so a text nested in a group is passed over. Visibility
    // is left alone here, unlike in SetStringID.
    for (const NodePtr& child : found->GetChildren()) {
        if (auto text = std::dynamic_pointer_cast<scene2d_new::Text>(child)) {
            StringHelper::GetInstance().SetTextNodeString(text, stringID);
            return;
        }
    }
}

// --- visibility and state -----------------------------------------------------------------

void LayoutWidget::SetNodeVisibility(const Symbol& node, bool visible)
{
    if (NodePtr found = GetNodeFromSymbol(node))
        found->SetVisible(visible);
}

void LayoutWidget::SetNodeVisibility(const CString& node, bool visible)
{
    if (NodePtr found = GetNode(node))
        found->SetVisible(visible);
}

void LayoutWidget::SetNodeVisibility(const char* node, bool visible)
{
    SetNodeVisibility(CString(node), visible);
}

void LayoutWidget::SetNodeEnabled(const Symbol& node, bool enabled)
{
    if (NodePtr found = GetNodeFromSymbol(node))
        found->SetEnabled(enabled);
}

// --- buttons ------------------------------------------------------------------------------

void LayoutWidget::SetMethodForButton(const std::shared_ptr<UIButton>& button, const ButtonMethod& method,
                                      const Symbol& sound)
{
    // This widget is passed as the owner of the handlers, which lets a second wiring replace the
    // first and leave those of other owners in place.
    UIButton::WireClick(button, this, method, sound);
}

void LayoutWidget::SetMethodForButton(const CString& name, const ButtonMethod& method, const Symbol& sound)
{
    SetMethodForButton(GetCastNodeNoCreate<UIButton>(name), method, sound);
}

void LayoutWidget::SetMethodForButton(const char* name, const ButtonMethod& method, const Symbol& sound)
{
    SetMethodForButton(CString(name), method, sound);
}

void LayoutWidget::SetMethodForButton(const Symbol& name, const ButtonMethod& method, const Symbol& sound)
{
    SetMethodForButton(GetCastNodeFromSymbolNoCreate<UIButton>(name), method, sound);
}

void LayoutWidget::SetMethodForButtonWithSymbol(const Symbol& name, const ButtonMethod& method, const Symbol& sound)
{
    SetMethodForButton(name, method, sound);
}

// --- scrolling areas ----------------------------------------------------------------------

void LayoutWidget::AssignWidgetToScroller(const CString& scroller, const NodePtr& content, const CString& rightArrow,
                                          const CString& leftArrow)
{
    std::shared_ptr<Scrollable> area = GetCastNodeNoCreate<Scrollable>(scroller);
    if (!area)
        return;
    area->SetScrolledNode(content);
    // Arrows are searched under this widget, not inside the area. A missing one is not passed on,
    // so the area keeps the arrow it had.
    if (NodePtr left = GetNode(leftArrow))
        area->SetArrowLeft(left);
    if (NodePtr right = GetNode(rightArrow))
        area->SetArrowRight(right);
}

// --- custom properties --------------------------------------------------------------------

CString LayoutWidget::GetCustomPropertyString(const CString& key, const CString& defaultValue) const
{
    // A widget made without an entity has no properties: the default.
    if (!m_Entity)
        return defaultValue;
    const auto& properties = m_Entity->GetProperties();
    auto found = properties.find(key);
    if (found == properties.end())
        return defaultValue;
    return found->second;
}

Symbol LayoutWidget::GetCustomPropertySymbol(const CString& key, const Symbol& defaultValue) const
{
    // With an empty default, an absent key and an empty value look the same and share the test
    // below.
    CString value = GetCustomPropertyString(key, CString());
    if (value.empty())
        return defaultValue;
    return Symbol(value);
}

} // namespace qf::app
