// The busy bar: its fill and when it shows.
#include "worldview/ui/BusyZebProgressWidget.h"

#include "worldview/ui/IWorldspaceScene.h"

#include "qf/Timestep.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/ProgressBar.h"

#include <cmath>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// Fills a progress bar from a person's running action and hides the widget when the action reports
// no fraction or the scene blocks the view. AppendChild picks out the bar; OnUpdate feeds it, lets
// the base class place the widget and applies its own hiding last. IsUnobstructed is the combined
// test for view, roof, wall and storey.
BusyZebProgressWidget::BusyZebProgressWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

BusyZebProgressWidget::BusyZebProgressWidget(const Symbol& identifier,
                                             const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(identifier, entity)
{
}

BusyZebProgressWidget::~BusyZebProgressWidget() = default;

void BusyZebProgressWidget::AppendChild(const NodePtr& child)
{
    // A PROGRESS child of another type is attached like the rest but leaves m_ProgressBar as it
    // was.
    if (child && child->GetIdentifier() == Symbol(PROGRESS).GetSymbol()) {
        if (auto bar = std::dynamic_pointer_cast<ProgressBar>(child))
            m_ProgressBar = bar;
    }
    WorldspaceWidget::AppendChild(child);
}

bool BusyZebProgressWidget::IsUnobstructed() const
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const ZebObject* zeb = m_Zeb.Get();
    if (scene == nullptr || zeb == nullptr)
        return false;
    if (!scene->IsInView(zeb) || scene->IsRoofVisible())
        return false;
    const Point3 anchor = m_Position + Vector3(GetWorldOffset());
    if (scene->FindWall(anchor, scene->GetCameraAxisZ(), kWallSearchDistance))
        return false;
    // Storeys are 96 units apart with their boundary 16 lower: y = 79 gives 0 and y = 80 gives 1.
    // The floor matters below ground, where y = -20 must give -1 and a bare cast would give 0.
    const int32_t anchorStorey =
        static_cast<int32_t>(std::floor((static_cast<double>(anchor.getY()) + 16.0) / 96.0));
    return scene->ClipToFloorStorey(scene->GetCameraPosition(), anchor) == anchorStorey;
}

void BusyZebProgressWidget::OnUpdate(const Timestep& timestep)
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const ZebObject* zeb = m_Zeb.Get();
    bool hiddenByProgress = false;
    // While server time is awaited the bar keeps its last fill, and only the obstruction test can
    // hide it.
    if (scene && zeb && m_ProgressBar && !scene->IsWaitingForServerTime()) {
        const float fraction = scene->GetActionCompletion(zeb);
        if (fraction >= 0.0f)
            m_ProgressBar->SetProgress(fraction);
        else
            hiddenByProgress = true;
    }
    const bool unobstructed = IsUnobstructed();
    WorldspaceWidget::OnUpdate(timestep);
    // The placement has applied the storey rule; the bar shows only where
    // that and the occlusion rule both allow it (behind a wall or under the
    // roof it would float over what hides the person).
    if (hiddenByProgress || !unobstructed)
        SetVisible(false);
}

} // namespace qf::app
