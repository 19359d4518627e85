// The game screen layer base: building layouts, the pointer policy, lookups
// and texts on the whole screen.
#include "toolkit/LayoutLayer.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/GestureProcessor.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "game/IGameApplication.h"
#include "qf/HostInputEvents.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstant.h"
#include "ui/StringHelper.h"

#include <cmath>

namespace qf::app {

namespace {

using scene2d_new::layouts::LayoutCache;

// Builds a screen's widget trees through the layout cache, hangs them under the layer's root and
// filters input before it reaches them. During a build the cache asks this layer for each custom
// widget, and the layer asks its hook and then the application's factory. Extra pointers, wheels
// and back presses are dealt with first; other events go to the gesture processor and then to the
// scene base. Removals go through the root, which puts off the release until its update.
int LayoutLayerWholeUnits(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

// Null both when there is no application and when it has no factory; callers then go on without
// custom widgets.
UILayoutFactory* LayoutLayerApplicationFactory()
{
    IGameApplication* application = GetApplication();
    return application != nullptr ? application->GetLayoutFactory() : nullptr;
}

} // namespace

LayoutLayer::LayoutLayer(const char* name)
    : Scene2DLayer(name), m_Root(std::make_shared<LayoutLayerRoot>()),
      m_GestureProcessor(std::make_shared<GestureProcessor>())
{
    m_Root->SetIdentifier(Symbol(LAYOUT_ROOT).GetSymbol());
    SetRoot(m_Root);
}

LayoutLayer::~LayoutLayer()
{
    m_GestureProcessor.reset();
    m_Root.reset();
}

// --- building layouts ---------------------------------------------------------------------

LayoutLayer::WidgetPtr LayoutLayer::OverrideEntity(const EntityPtr& entity)
{
    (void)entity;
    return {};
}

// The first answer that is not empty wins, so a layer can replace a widget class that the
// factory's table also knows.
LayoutLayer::WidgetPtr LayoutLayer::InternalOverrideEntity(const EntityPtr& entity)
{
    if (WidgetPtr own = OverrideEntity(entity))
        return own;
    if (UILayoutFactory* factory = LayoutLayerApplicationFactory())
        return factory->CustomWidgetFactory(entity);
    return {};
}

// The function installed for the build captures this layer, so it is replaced or emptied straight
// afterwards; left in the cache, it would be called for other layers' layouts and after this layer
// is gone.
LayoutLayer::WidgetPtr LayoutLayer::CreateLayoutChild(const CString& name)
{
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    // Without a cache the caller still gets an empty widget instead of null, so AddLayoutChild has
    // something to append.
    if (cache == nullptr)
        return std::make_shared<LayoutWidget>();
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    // The layer reads nothing of the installed function after its call, so a
    // widget constructor may replace the cache's function meanwhile.
    cache->m_WidgetClassFactory = [this](const EntityPtr& entity) { return InternalOverrideEntity(entity); };
    WidgetPtr root = cache->GetLayout(name, width, height);
    // What was installed before is not put back: from now on the cache holds
    // the application factory's function.
    if (UILayoutFactory* factory = LayoutLayerApplicationFactory())
        cache->m_WidgetClassFactory = [factory](const EntityPtr& entity) {
            return factory->CustomWidgetFactory(entity);
        };
    else
        cache->m_WidgetClassFactory = nullptr;
    StringHelper::GetInstance().LocalizeWidget(root);
    return root;
}

LayoutLayer::WidgetPtr LayoutLayer::AddLayoutChild(const CString& name)
{
    WidgetPtr child = CreateLayoutChild(name);
    m_Root->AppendChild(child);
    return child;
}

void LayoutLayer::AddLayoutChild(const NodePtr& node)
{
    m_Root->AppendChild(node);
}

void LayoutLayer::RemoveLayoutChild(const NodePtr& node)
{
    m_Root->RemoveNodeSafely(node);
}

void LayoutLayer::ClearScene()
{
    m_Root->RemoveChildrenSafely();
}

void LayoutLayer::SetTintColor(Color color)
{
    m_Root->SetColor(color);
}

// --- events and update --------------------------------------------------------------------

bool LayoutLayer::IsInvalidPointerPress(const PointerPressEvent& press)
{
    // Pointers count from 0, so 0 passes and 1 and up are refused.
    return press.m_Pointer > 0;
}

bool LayoutLayer::IsInvalidPointerMove(const PointerMoveEvent& move)
{
    return move.m_Pointer > 0;
}

// The early returns keep refused presses and moves, wheels and back presses away from the gesture
// processor. Releases are not filtered, so it still sees those of the other pointers.
bool LayoutLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventPointerPress) {
        const auto& press = static_cast<const PointerPressEvent&>(event);
        if (IsInvalidPointerPress(press)) {
            // Only a blocking widget under the point takes it, and then the
            // press goes no further down the stack either.
            const PointerBlockEvent block(static_cast<float>(LayoutLayerWholeUnits(press.m_X)),
                                          static_cast<float>(LayoutLayerWholeUnits(press.m_Y)), press.m_Pointer);
            // Goes straight to the base, past the gesture processor and the checks above. The
            // point was rounded to the nearest whole unit, so 10.6 is tested as 11.
            return Scene2DLayer::OnEvent(block);
        }
    }
    if (event.m_Type == EventPointerMove && IsInvalidPointerMove(static_cast<const PointerMoveEvent&>(event)))
        return false;
    if (event.m_Type == EventWheel) {
        // A wheel stops where the fingers of a pinch would be held back.
        const auto& wheel = static_cast<const WheelEvent&>(event);
        const PointerBlockEvent block(static_cast<float>(LayoutLayerWholeUnits(wheel.m_X)),
                                      static_cast<float>(LayoutLayerWholeUnits(wheel.m_Y)), -1);
        return Scene2DLayer::OnEvent(block);
    }
    if (event.m_Type == EventBack)
        return PressBackButton();
    m_GestureProcessor->OnEvent(event);
    // Cancels a press that is still held when the application comes or goes. The call goes through
    // this method again so that the gesture processor hears the cancel as well as the widgets, and
    // both do so before the base gets the activation event. It nests only once, as a cancel
    // matches none of the cases here.
    if (event.m_Type == EventAppActivate || event.m_Type == EventAppDeactivate)
        OnEvent(PointerCancelEvent(0.0f, 0.0f, 0));
    return Scene2DLayer::OnEvent(event);
}

bool LayoutLayer::OnUpdate(const Timestep& timestep)
{
    m_GestureProcessor->OnUpdate(timestep);
    return Scene2DLayer::OnUpdate(timestep);
}

void LayoutLayer::SetVisible(bool visible)
{
    Scene2DLayer::SetVisible(visible);
    if (visible)
        return;
    m_Root->ForEachDeepNoCopy([](const NodePtr& node) {
        if (auto* field = dynamic_cast<TextInputWidget*>(node.get()))
            field->NotifyNoLongerVisible();
    });
}

bool LayoutLayer::PressBackButton()
{
    // Drawn last is on top: the last shown back button in the tree's order.
    std::shared_ptr<UIButton> back;
    m_Root->ForEachDeepNoCopy([&back](const NodePtr& node) {
        auto* button = dynamic_cast<UIButton*>(node.get());
        if (!button || !button->IsBackButton() || !button->IsEnabled() ||
            (button->GetInputFlags() & UIButton::InputFlagDisabled) != 0)
            return;
        // The button and every ancestor must be visible and have some alpha, so a back button
        // inside a fully transparent group does not count.
        for (const scene2d_new::Node* shown = button; shown; shown = shown->GetParent()) {
            if (!shown->GetVisible() || shown->GetColor().m_A == 0)
                return;
        }
        // Each match replaces the one before, which leaves the last of the walk.
        back = std::static_pointer_cast<UIButton>(node);
    });
    if (!back)
        return false;
    // Clicked only after the walk, since a handler may change the tree. The shared pointer keeps
    // the button alive even if its handler takes the screen away.
    back->OnClick();
    return true;
}

// --- lookups and texts --------------------------------------------------------------------

bool LayoutLayer::IsNodeCorrectID(const CString& name, const NodePtr& node)
{
    return LayoutWidget::IsNodeCorrectStringID(name, node);
}

LayoutLayer::NodePtr LayoutLayer::GetNode(const CString& name)
{
    return GetRoot()->Find([&name](const NodePtr& node) { return IsNodeCorrectID(name, node); });
}

// For "A/B/T" the groups A and B must both exist, but B need not lie inside A; the text T is then
// looked for under B. A path without a slash searches from the root. If a group or the text is
// missing, nothing is changed and nothing reported.
void LayoutLayer::SetStringValue(const CString& path, const String& text)
{
    NodePtr group = GetRoot();
    CString rest = path;
    for (size_t slash = rest.find('/'); !rest.empty() && slash != CString::npos; slash = rest.find('/')) {
        // Each group is looked for on the whole screen, not only inside the
        // group before it.
        group = GetCastNode<scene2d_new::Group>(CString(rest.substr(0, slash)));
        if (!group)
            return;
        rest = rest.substr(slash + 1);
    }
    if (auto found = GetCastNode<scene2d_new::Text>(group, rest))
        found->SetText(text);
}

void LayoutLayer::SetStringID(const CString& path, const Symbol& stringID)
{
    SetStringValue(path, StringHelper::GetInstance().GetLocalizedString(stringID));
}

// --- buttons ------------------------------------------------------------------------------

void LayoutLayer::SetMethodForButton(const std::shared_ptr<UIButton>& button, const ButtonMethod& method,
                                     const Symbol& sound)
{
    UIButton::WireClick(button, this, method, sound);
}

void LayoutLayer::SetMethodForButton(const CString& name, const ButtonMethod& method, const Symbol& sound)
{
    // Only nodes that are buttons match, so another kind of node with the same name is passed
    // over. When no button matches, the call does nothing.
    if (auto button = GetCastNode<UIButton>(name))
        SetMethodForButton(button, method, sound);
}

} // namespace qf::app
