// The loading task behind the loading screen: on its own thread it brings the
// resident resource groups to its mask, waits for the launch splash to be
// allowed to hide, and then reports progress 1.
#pragma once

#include "qf/Task.h"

#include <cstdint>

namespace qf::app {

class GameLoadingTask : public Task {
public:
    // How long the task's waits sleep between polls (seconds): for the
    // splash, and for the game scene to become ready.
    static constexpr float kSplashPollSeconds = 0.05f;
    static constexpr float kScenePollSeconds = 0.01f;

    explicit GameLoadingTask(uint32_t mask);
    ~GameLoadingTask() override;

    // The task thread's body.
    void Run() override;

    // Prepares the save game and asks for its scene; with a slot, waits
    // until the game scene is ready (or the application is being destroyed)
    // and loads it here.
    void LoadScene(bool reset);
    void LoadPortrait();

    uint32_t GetMask() const { return m_Mask; }
    int32_t GetSlotIndex() const { return m_SlotIndex; }

private:
    int32_t m_SlotIndex = 0;
    uint32_t m_Mask;
};

} // namespace qf::app
