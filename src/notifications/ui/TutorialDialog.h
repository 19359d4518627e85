// The dialog of one tutorial step: made from the step's layout, it waits out
// its delay in the queue while nothing else is on the screen, then shows
// above the game until the player taps its continue button. The Zeb-tracker
// step also fills a tracker row with the player's Zeb.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TutorialDialog : public NotificationWidget {
public:
    static constexpr const char* kTexturePack = "/published/texturepacks_ui/events_tutorial.m3g";
    static constexpr uint16_t kFlags = 0x168;

    explicit TutorialDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TutorialDialog() override;

    // Binds BTN_CONTINUE to closing the dialog as the layout is built.
    void AppendChild(const NodePtr& child) override;
    // The delay runs only while the director shows nothing.
    void OnUpdateInQueue(int32_t milliseconds) override;
    bool ReadyToSpawn() override;

    void Setup(const Symbol& dialogID, int32_t delayMilliseconds);
    // Fills the ZEBTRACKER row, when the layout has one, with the player's Zeb.
    void SetupZebTracker();

    int32_t GetDelay() const { return m_Delay; }

private:
    int32_t m_Delay = 0;
};

} // namespace qf::app
