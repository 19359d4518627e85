// The offer wall button's click.
#include "store/ui/UIOfferwallButton.h"

#include "sound/GameSoundManager.h"

namespace qf::app {

UIOfferwallButton::UIOfferwallButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

UIOfferwallButton::~UIOfferwallButton()
{
    m_ViewManager.Release();
}

void UIOfferwallButton::Init()
{
    UIButton::Init();
    // The button owns its handlers, so they never outlive it.
    SetHandler(this, [this](const UIButton*, uint32_t) { ShowOfferwall(); }, ButtonEventClick);
    AddHandler(
        this, [](const UIButton*, uint32_t) { sound::GameSoundManager::GetInstance().PlaySound2D(Symbol("SOUND_UI_GENERIC_SELECTITEM")); },
        ButtonEventClick);
}

void UIOfferwallButton::ShowOfferwall()
{
    m_ViewManager.ShowOfferWall(GetTelemetryContext(*this));
}

} // namespace qf::app
