// The construction icon's states, images and progress.
#include "worldview/ui/ConstructionProgressIcon.h"

#include "worldview/ui/IWorldspaceScene.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/ProgressBar.h"

namespace qf::app {

// Drives a worldspace icon from its owner's persistent timer and complete flag. Setup binds the
// owner and finds the layout's children; from then on OnUpdate polls the scene and moves m_State
// between ready, building and complete. UpdateImages puts the picture chosen by GetShownImage on
// the base sprite after a change of state or image. A disabled icon skips the polling and stays
// disabled until SetDisabled(false) or Setup makes it ready again.
ConstructionProgressIcon::ConstructionProgressIcon(const Symbol& identifier,
                                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ClickableWorldspaceWidget(identifier, entity)
{
}

ConstructionProgressIcon::~ConstructionProgressIcon() = default;

bool ConstructionProgressIcon::Tap()
{
    if (!m_TapHandler)
        return false;
    // The handler may replace itself (a message box sets the icon up again).
    const std::function<void()> handler = m_TapHandler;
    // The local copy keeps the closure and its captures alive if m_TapHandler is assigned during
    // the call.
    handler();
    return true;
}

void ConstructionProgressIcon::Setup(const MapObject* owner, const Symbol& timerEventId, const char* completeFlagName)
{
    SetOwner(owner);
    m_TimerEventID = timerEventId;
    // Only the pointer is stored, so the string must outlive its use here. With a null name a
    // stopped timer always reads as ready.
    m_CompleteFlagName = completeFlagName;
    m_ProgressBar = GetCastNodeNoCreate<ProgressBar>("BUILD_PROGRESS");
    m_ConstructingNode = GetNode("CONSTRUCTING");
    m_BaseImage = GetCastNodeNoCreate<scene2d_new::Sprite>("BASE_IMAGE");
    m_State = kStateReady;
    UpdateImages();
}

void ConstructionProgressIcon::SetImage(int32_t type, const CString& image)
{
    // The types index m_Images, which has three entries: 0 to 2 pass, -1 and 3 are ignored.
    if (type < IMAGE_DISABLED || type > IMAGE_ENABLED)
        return;
    m_Images[type] = image;
    UpdateImages();
}

void ConstructionProgressIcon::SetDisabled(bool disabled)
{
    // Enabling goes to ready whatever the state was. If the complete flag is set, the next
    // OnUpdate moves on to complete and starts the COMPLETED clip again.
    m_State = disabled ? kStateDisabled : kStateReady;
    UpdateImages();
}

const CString& ConstructionProgressIcon::GetShownImage() const
{
    if (m_State == kStateComplete)
        return m_Images[IMAGE_COMPLETE];
    if (m_State == kStateReady || m_State == kStateBuilding)
        return m_Images[IMAGE_ENABLED];
    return m_Images[IMAGE_DISABLED];
}

void ConstructionProgressIcon::UpdateImages()
{
    if (m_BaseImage)
        m_BaseImage->SetImage(FindImage(GetShownImage()));
    if (m_ProgressBar) {
        if (auto icon = m_ProgressBar->GetCastNodeNoCreate<scene2d_new::Sprite>("ICON_IMAGE"))
            icon->SetImage(FindImage(m_Images[IMAGE_COMPLETE]));
    }
}

void ConstructionProgressIcon::OnUpdate(const Timestep& timestep)
{
    const int32_t before = m_State;
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const MapObject* owner = GetOwner();
    if (before != kStateDisabled && scene && owner && m_ProgressBar && m_ConstructingNode) {
        const IWorldspaceScene::ObjectTimer timer = scene->GetPersistentTimer(owner, m_TimerEventID);
        if (!timer.m_Running) {
            const bool complete = m_CompleteFlagName != nullptr && scene->ReadStateFlag(owner, m_CompleteFlagName);
            if (complete) {
                if (m_State != kStateComplete) {
                    m_State = kStateComplete;
                    m_ProgressBar->SetProgress(1.0f);
                    StartClip(*this, Symbol(COMPLETED));
                }
            } else if (m_State != kStateReady) {
                m_State = kStateReady;
                StartClip(*this, Symbol(IDLE));
            }
        } else {
            // A timer under a second long has no progress to show.
            float fraction = 0.0f;
            // The division is done in double: 10 elapsed of a length of 40 gives 0.25.
            if (timer.m_Length >= 1)
                fraction = static_cast<float>(static_cast<double>(scene->NowUTC() - timer.m_Start) /
                                              static_cast<double>(timer.m_Length));
            m_ProgressBar->SetProgress(fraction);
            // Compared before m_State is assigned below, so the loop starts once on entering the
            // building state and is not restarted every frame.
            if (m_State != kStateBuilding)
                StartClip(*m_ConstructingNode, Symbol(IDLE_LOOP));
            m_State = kStateBuilding;
        }
        m_ConstructingNode->SetVisible(m_State == kStateBuilding);
    }
    SetNodeVisibility("COMPLETE", m_State != kStateBuilding);
    SetNodeVisibility("BUILD_PROGRESS", m_State == kStateBuilding);
    // One comparison with the state at entry covers every branch above, so the images are looked
    // up again only on a real change.
    if (m_State != before)
        UpdateImages();
    ClickableWorldspaceWidget::OnUpdate(timestep);
}

} // namespace qf::app
