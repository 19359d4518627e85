// The notification layer: placing and showing the director's notification,
// its background, and the events it swallows.
#include "notifications/ui/NotificationLayer.h"

#include "notifications/IContextMenuLayer.h"
#include "notifications/IGameLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/Event.h"
#include "qf/LogBuffer.h"

#include <utility>

namespace qf::app {

namespace {

// Whether the game layer's context menu (the circular menu or a pick list)
// is open now.
bool IsContextMenuOpen()
{
    // The cast gives null both when there is no current game layer and when the current one is of
    // another class; either counts as no menu open.
    const auto* game = dynamic_cast<const GameLayer*>(IGameLayer::GetCurrent());
    const IContextMenuLayer* menu = game != nullptr ? game->GetContextMenuLayer() : nullptr;
    return menu != nullptr && menu->IsMenuOpen();
}

} // namespace

// The background is held beside this layer's own scene, not as a child of it. Updates, drawing and
// clearing therefore have to be passed to it by hand, and a ClearScene on this layer leaves it
// alone.
NotificationLayer::NotificationLayer(std::shared_ptr<NotificationDirector> director, uint16_t mask)
    : LayoutLayer("NotificationLayer")
    , m_Director(std::move(director))
    , m_Mask(mask)
    , m_Background(std::make_shared<LayoutLayer>("Background"))
{
}

NotificationLayer::~NotificationLayer() = default;

bool NotificationLayer::OnEvent(const Event& event)
{
    // The base goes first, so the notification's nodes get presses and moves even though their
    // answer for these is replaced below.
    bool consumed = LayoutLayer::OnEvent(event);
    if (event.m_Type == EventLayerInsert)
        consumed = OnLayerInsertEvent(event) || consumed;
    else if (event.m_Type == EventLayerRemove)
        consumed = OnLayerRemoveEvent(event) || consumed;
    // While a notification is up no tap or drag reaches the layers below;
    // releases and cancels pass so that the layers below end their gestures.
    if (event.m_Type == EventPointerPress || event.m_Type == EventPointerMove)
        return m_Notification != nullptr;
    return consumed;
}

bool NotificationLayer::OnUpdate(const Timestep& timestep)
{
    // This runs before the menu check, so a notification already up keeps updating while the menu
    // is open. Only the background and the request for the next notification wait.
    const bool answer = LayoutLayer::OnUpdate(timestep);
    if ((m_Mask & NOTIFICATION_FLAG_GAME_LAYER) != 0 && IsContextMenuOpen())
        return answer;
    if (m_Notification == nullptr && m_Director != nullptr)
        m_Director->CheckForNotification(this);
    m_Background->OnUpdate(timestep);
    return answer;
}

void NotificationLayer::OnDraw(SpriteGraphics& graphics)
{
    m_Background->OnPrepare(graphics);
    m_Background->OnDraw(graphics);
    LayoutLayer::OnDraw(graphics);
}

// A null widget only resets the pointer; the scene is left as it is, since emptying it is the work
// of ClearNotification.
void NotificationLayer::SetNotification(const std::shared_ptr<NotificationWidget>& widget)
{
    m_Notification = widget;
    if (widget == nullptr)
        return;
    const auto width = static_cast<float>(GetWidth());
    const auto height = static_cast<float>(GetHeight());
    if ((widget->GetFlags() & NOTIFICATION_FLAG_CENTRED) != 0) {
        // Left minus right is the negated width, so this is half the space left over. A box from
        // 10 to 410 on a layer 1024 wide gets (1024 + 10 - 410) / 2 = 312 as its new left edge.
        widget->SetBoxPosition((width + widget->GetLeft() - widget->GetRight()) / 2.0f,
                               (height + widget->GetTop() - widget->GetBottom()) / 2.0f, false);
        widget->CalculateChildLayouts();
    }
    // Last, so that it wins over centring.
    if ((widget->GetFlags() & NOTIFICATION_FLAG_FULLSCREEN) != 0) {
        widget->SetBox(0.0f, 0.0f, width, height, false);
        widget->CalculateChildLayouts();
    }
    AddLayoutChild(widget);
    // This does nothing unless the widget's transition state is NONE, so a widget already up does
    // not start its sound and clip again.
    widget->NotificationDisplaying();
}

void NotificationLayer::ClearNotification()
{
    // The member still holds the widget while the scene lets go of it, so the widget cannot be
    // destroyed in the middle of the clearing.
    ClearScene();
    m_Notification = nullptr;
}

void NotificationLayer::AddBackgroundNode(const std::shared_ptr<scene2d_new::Node>& node)
{
    if (node != nullptr)
        m_Background->AddLayoutChild(node);
}

void NotificationLayer::ClearBackground()
{
    m_Background->ClearScene();
}

bool NotificationLayer::OnLayerInsertEvent(const Event& event)
{
    (void)event;
    if (m_Director != nullptr)
        m_Director->OnLayerActive(m_Mask);
    // This is the one place in the class that sizes the background, so it takes the size the layer
    // has when the insert event arrives.
    m_Background->SetSize(GetWidth(), GetHeight());
    return false;
}

bool NotificationLayer::OnLayerRemoveEvent(const Event& event)
{
    (void)event;
    if (m_Director != nullptr)
        m_Director->OnLayerInactive(m_Mask);
    return false;
}

void NotificationLayer::DebugDump() const
{
    log::info.GetStream() << "notification layer " << m_Mask << ": "
                          << (m_Notification != nullptr ? m_Notification->GetIdentifier().c_str() : "<None>") << "\n";
}

} // namespace qf::app
