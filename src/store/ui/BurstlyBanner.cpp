// Where the banner's ad goes and how the widget follows its size.
#include "store/ui/BurstlyBanner.h"

#include "burstly/IBurstlyView.h"
#include "game/IGameApplication.h"
#include "qf/BaseRectangle.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/Node.h"

namespace qf::app {

// Reads the ad's placement and anchor edge from the layout, gets the view from the application and
// keeps the widget's rectangle wrapped around the ad. Init settles the position node,
// InitialiseAdPlacement measures the margins around it just before the ad is shown, and
// UpdateBounds uses them when the ad's size changes. The base's OnUpdate keeps that order.
BurstlyBanner::BurstlyBanner(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : BurstlyWidget(entity)
{
    if (!entity)
        return;
    const auto& properties = entity->GetProperties();
    auto ad = properties.find(CString("Ad"));
    if (ad != properties.end() && !ad->second.empty())
        m_AdID = Symbol(ad->second.c_str());
    auto anchor = properties.find(CString("AnchorAdAtTop"));
    // Lower-casing first lets "NO" count as "no"; another value, or no property, leaves the ad
    // hung from the top.
    if (anchor != properties.end() &&
        Platform::StringToLowerCase(StringFromCString(anchor->second)) == StringFromCString("no"))
        m_AnchorAtTop = false;
}

BurstlyBanner::~BurstlyBanner() = default;

std::shared_ptr<burstly::IBurstlyView> BurstlyBanner::CreateBurstlyView()
{
    IGameApplication* application = GetApplication();
    return application ? application->CreateBurstlyBanner(m_AdID) : nullptr;
}

void BurstlyBanner::Init()
{
    BurstlyWidget::Init();
    m_PositionNode = FindEntity("BANNER_POSITION");
    // A layout without the node gets an empty one, because InitialiseAdPlacement dereferences it
    // unchecked.
    if (!m_PositionNode) {
        m_PositionNode = std::make_shared<scene2d_new::Node>();
        m_PositionNode->SetIdentifier(qf::Symbol("BANNER_POSITION"));
        AppendChild(m_PositionNode);
    }
}

void BurstlyBanner::InitialiseAdPlacement()
{
    const scene2d_new::Node& node = *m_PositionNode;
    m_AnchorX = static_cast<int>(node.GetLeft() + (node.GetRight() - node.GetLeft()) * 0.5f);
    if (m_AnchorAtTop) {
        m_AnchorY = static_cast<int>(node.GetTop());
        GetView()->SetAnchorPoint(m_AnchorX, m_AnchorY);
        GetView()->SetAnchor(burstly::IBurstlyView::kAnchorTopCentre);
    } else {
        m_AnchorY = static_cast<int>(node.GetBottom());
        GetView()->SetAnchorPoint(m_AnchorX, m_AnchorY);
        GetView()->SetAnchor(burstly::IBurstlyView::kAnchorBottomCentre);
    }
    m_LeftInset = node.GetLeft() - GetLeft();
    m_TopInset = node.GetTop() - GetTop();
    // What the widget has beyond the node: a 340 wide widget around a 320 wide node keeps 20.
    m_ExtraWidth = (GetRight() - GetLeft()) - (node.GetRight() - node.GetLeft());
    m_ExtraHeight = (GetBottom() - GetTop()) - (node.GetBottom() - node.GetTop());
}

void BurstlyBanner::UpdateBounds()
{
    const int width = GetView()->GetAdWidth();
    const int height = GetView()->GetAdHeight();
    const BaseRectangle<int> current = GetBounds();
    const BaseRectangle<int> stored { static_cast<int>(m_Bounds[0]), static_cast<int>(m_Bounds[1]),
                                      static_cast<int>(m_Bounds[2]), static_cast<int>(m_Bounds[3]) };
    // The rectangle is compared too, so bounds changed from elsewhere are put back even when the
    // ad's size stays the same.
    if (width == m_LastAdWidth && height == m_LastAdHeight && current == stored)
        return;
    // An ad without a size hides the widget and leaves the last size alone, so the next update
    // tries again.
    if (width == 0 || height == 0) {
        SetVisible(false);
        return;
    }
    m_LastAdWidth = width;
    m_LastAdHeight = height;
    m_Bounds[2] = m_ExtraWidth + width;
    m_Bounds[3] = m_ExtraHeight + height;
    m_Bounds[0] = m_AnchorX - 0.5f * width - m_LeftInset;
    // A top anchor lets the ad grow downwards, a bottom one upwards: anchor 660, height 100 and
    // inset 10 give 550.
    m_Bounds[1] = (m_AnchorAtTop ? m_AnchorY : m_AnchorY - height) - m_TopInset;
    SetBounds(BaseRectangle<int> { static_cast<int>(m_Bounds[0]), static_cast<int>(m_Bounds[1]),
                                   static_cast<int>(m_Bounds[2]), static_cast<int>(m_Bounds[3]) });
}

} // namespace qf::app
