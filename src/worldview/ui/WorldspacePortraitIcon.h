// The portrait of a house's occupant above its mailbox, fading in and out
// with the daily-mail prompt.
#pragma once

#include "worldview/ui/ClickableWorldspaceWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class WorldspacePortraitIcon : public ClickableWorldspaceWidget {
public:
    // m_SetupState
    static constexpr int32_t kSetupPlaced = 0;
    static constexpr int32_t kSetupNew = 1;
    static constexpr int32_t kSetupPortraitSet = 2;
    // m_FadeState
    static constexpr int32_t kFadeOpaque = 0;
    static constexpr int32_t kFadeOut = 1;
    static constexpr int32_t kFadingIn = 2;
    static constexpr int32_t kFadingOut = 3;

    explicit WorldspacePortraitIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    WorldspacePortraitIcon(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~WorldspacePortraitIcon() override;

    void OnUpdate(const Timestep& timestep) override;

    void SetupFromMailbox(const MapObject* mailbox);
    void CheckNeedsForMailBox(const MapObject* mailbox);
    void ShowDailyMail(bool show);

    int32_t GetSetupState() const { return m_SetupState; }
    int32_t GetFadeState() const { return m_FadeState; }
    const Symbol& GetHouseID() const { return m_HouseID; }

private:
    // Moves the alpha one frame along the fade.
    void UpdateAlpha(int32_t milliseconds);
    void StartFadeIn();
    void StartFadeOut();

    Symbol m_HouseID;
    int32_t m_SetupState = kSetupNew;
    int32_t m_FadeState = kFadeOut;
};

} // namespace qf::app
