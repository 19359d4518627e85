// The mailbox portrait: its set-up over the mailbox and its fades.
#include "worldview/ui/WorldspacePortraitIcon.h"

#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/Portrait.h"

#include "qf/Timestep.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

using Vectormath::Aos::Point3;

WorldspacePortraitIcon::WorldspacePortraitIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ClickableWorldspaceWidget(entity)
{
}

WorldspacePortraitIcon::WorldspacePortraitIcon(const Symbol& identifier,
                                               const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ClickableWorldspaceWidget(identifier, entity)
{
}

WorldspacePortraitIcon::~WorldspacePortraitIcon() = default;

// Acts only on an icon that is out or on its way out. The alpha is left alone, so a fade reversed
// halfway carries on from its current value.
void WorldspacePortraitIcon::StartFadeIn()
{
    if (m_FadeState == kFadeOut || m_FadeState == kFadingOut)
        m_FadeState = kFadingIn;
}

void WorldspacePortraitIcon::StartFadeOut()
{
    if (m_FadeState == kFadeOpaque || m_FadeState == kFadingIn)
        m_FadeState = kFadingOut;
}

void WorldspacePortraitIcon::SetupFromMailbox(const MapObject* mailbox)
{
    StartFadeOut();
    StartClip(*this, Symbol(IDLE));
    SetEnabled(false);
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    // Must be set before the call below, which looks up the occupant by this ID. Without a scene
    // it is the empty symbol.
    m_HouseID = scene ? scene->GetHouseID() : Symbol();
    CheckNeedsForMailBox(mailbox);
}

void WorldspacePortraitIcon::CheckNeedsForMailBox(const MapObject* mailbox)
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    // The two setup steps run in order and can both finish in one call. The state advances even
    // without a scene or mailbox, so placement is not tried again and m_Position stays as it was.
    if (m_SetupState == kSetupNew) {
        if (scene && mailbox) {
            const Point3 centre = scene->GetObjectCentre(mailbox);
            m_Position = Point3(centre.getX(), scene->GetObjectTop(mailbox), centre.getZ());
        }
        // Puts the bottom centre of the box on the anchor, so the icon stands on top of the
        // mailbox instead of covering it.
        SetPivot(0.5f, 1.0f);
        m_SetupState = kSetupPlaced;
    }
    if (m_SetupState == kSetupPlaced) {
        const Symbol occupant = scene ? scene->GetFirstOccupantOfHouse(m_HouseID) : Symbol();
        if (occupant != Symbol()) {
            // The portrait is no button here.
            auto portrait = GetCastNode<Portrait>("PORTRAIT");
            portrait->SetZeb(occupant, Symbol(PORTRAIT_NORMAL));
            portrait->SetEnabled(false);
        }
        m_SetupState = kSetupPortraitSet;
    }
    SetVisible(m_SetupState == kSetupPortraitSet);
    if (m_SetupState == kSetupPortraitSet) {
        Color color = GetColor();
        // Starts the fade from fully transparent. The state is written directly because
        // StartFadeIn would ignore an icon that is already opaque.
        color.m_A = 0;
        SetColor(color);
        m_FadeState = kFadingIn;
    }
}

void WorldspacePortraitIcon::ShowDailyMail(bool show)
{
    if (show) {
        StartFadeIn();
        StartClip(*this, Symbol(ATTENTION));
        PlayButtonAnimation(Symbol(IDLE));
    } else {
        StartFadeOut();
        StartClip(*this, Symbol(IDLE));
    }
    // Takes effect at once, while the fade still needs several updates to finish.
    SetEnabled(show);
}

void WorldspacePortraitIcon::UpdateAlpha(int32_t milliseconds)
{
    Color color = GetColor();
    const float alpha = static_cast<float>(color.m_A) / 255.0f;
    // A full fade takes 1000 ms. Fading in from alpha 102 (0.4), a 100 ms frame gives 0.5, stored
    // as 127 because the cast truncates.
    const float step = 0.001f * static_cast<float>(milliseconds);
    switch (m_FadeState) {
    case kFadingOut: {
        const float next = alpha - step;
        // Ending at the limit keeps a negative value out of the unsigned cast below.
        if (!(next > 0.0f)) {
            color.m_A = 0;
            m_FadeState = kFadeOut;
        } else {
            color.m_A = static_cast<uint8_t>(next * 255.0f);
        }
        break;
    }
    case kFadingIn: {
        const float next = alpha + step;
        if (next >= 1.0f) {
            color.m_A = 255;
            m_FadeState = kFadeOpaque;
        } else {
            color.m_A = static_cast<uint8_t>(next * 255.0f);
        }
        break;
    }
    case kFadeOpaque:
        color.m_A = 255;
        break;
    // Once faded out, the colour is not written at all.
    default:
        return;
    }
    SetColor(color);
}

void WorldspacePortraitIcon::OnUpdate(const Timestep& timestep)
{
    ClickableWorldspaceWidget::OnUpdate(timestep);
    // A hidden icon's fade pauses and resumes from the same alpha when it is visible again.
    if (GetVisible())
        UpdateAlpha(timestep.GetMilliseconds());
}

} // namespace qf::app
