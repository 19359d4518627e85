// When an ad widget's ad is on screen.
#include "store/ui/BurstlyWidget.h"

#include "burstly/IBurstlyView.h"
#include "game/IGameApplication.h"
#include "notifications/INotificationDirector.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "toolkit/GameUIEvents.h"

namespace qf::app {

// Drives one native ad view from the widget's events and updates. Events note whether the layer is
// inserted and whether ads are forced off, and hide a shown ad at once; OnUpdate asks ShouldAdShow
// and acts when two answers in a row agree. Init makes the view, and without one no ad is ever
// shown.
BurstlyWidget::BurstlyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : scene2d_new::layouts::Widget(entity)
{
}

BurstlyWidget::~BurstlyWidget()
{
    if (m_View) {
        // Taken off the platform's stack first, so that the stack does not hold a destroyed view.
        if (Platform* platform = Platform::GetPlatform())
            platform->RemoveView(m_View);
        m_View->HideAndDestroy();
    }
}

void BurstlyWidget::Init()
{
    scene2d_new::layouts::Widget::Init();
    // A virtual call, so it has to wait for Init: in the base constructor the subclass's override
    // is not yet in place.
    m_View = CreateBurstlyView();
    SetVisible(false);
}

bool BurstlyWidget::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventLayerInsert:
        OnLayerInsert();
        break;
    case EventLayerRemove:
        OnLayerRemove();
        break;
    case EventForceHideNativeViews:
        OnForceHide();
        break;
    case EventAllowUnhideNativeViews:
        OnAllowUnhide();
        break;
    default:
        break;
    }
    return scene2d_new::layouts::Widget::OnEvent(event);
}

void BurstlyWidget::OnLayerInsert()
{
    m_Inserted = true;
}

void BurstlyWidget::HideNow()
{
    // m_Shown is set only where a view exists, so past this test m_View can be used unchecked.
    if (!m_Shown)
        return;
    m_View->Hide();
    m_Shown = false;
    // Clearing the last wish makes the ad earn two fresh agreeing updates before it returns.
    m_LastWanted = false;
}

void BurstlyWidget::OnLayerRemove()
{
    m_Inserted = false;
    HideNow();
}

void BurstlyWidget::OnForceHide()
{
    m_ForceHidden = true;
    HideNow();
}

void BurstlyWidget::OnAllowUnhide()
{
    m_ForceHidden = false;
}

bool BurstlyWidget::ShouldAdShow()
{
    const INotificationDirector* director = INotificationDirector::GetCurrent();
    const bool notificationShown = director && director->IsDisplayingNotification();
    // While a notification is up, only widgets on it may show ads. The flag also implies that
    // director is not null.
    if (notificationShown && !director->IsNodeOnActiveNotification(this))
        return false;
    if (IGameApplication* application = GetApplication()) {
        if (!application->IsFadeLayerClear())
            return false;
    }
    // A widget of the displayed dialog needs no insert event.
    if (!notificationShown && !m_Inserted)
        return false;
    if (m_ForceHidden)
        return false;
    if (!IsEnabled())
        return false;
    for (Node* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (!ancestor->IsEnabled() || !ancestor->GetVisible())
            return false;
    }
    return true;
}

void BurstlyWidget::OnUpdate(const Timestep& timestep)
{
    // Provisional: the code after ShouldAdShow sets visibility again from the ad's real state.
    if (m_View)
        SetVisible(true);
    scene2d_new::layouts::Widget::OnUpdate(timestep);
    if (!m_View)
        return;
    const bool wanted = ShouldAdShow();
    // From hidden, a first yes is only remembered and the second shows the ad; yes, no, yes, no
    // never does.
    if (wanted != m_Shown && wanted == m_LastWanted) {
        if (wanted) {
            InitialiseAdPlacement();
            if (Platform* platform = Platform::GetPlatform())
                platform->PushView(m_View);
            m_View->Show();
            m_Shown = true;
            m_LastWanted = true;
            SetVisible(m_View->IsVisible());
        } else {
            m_View->Hide();
            m_Shown = false;
            m_LastWanted = false;
            SetVisible(false);
        }
    } else {
        m_LastWanted = wanted;
        SetVisible(m_Shown && m_View->IsVisible());
    }
    // Bounds are followed only while the ad is visible, by when InitialiseAdPlacement has run.
    if (GetVisible())
        UpdateBounds();
}

} // namespace qf::app
