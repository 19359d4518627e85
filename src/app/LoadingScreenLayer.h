// The screen shown while game data loads: it starts the loading task's
// thread on its first update, stays at least three seconds of time in which
// the launch splash is gone, has the fade cover its end, and then hands its
// place to the game layer host with the new game layer below the fade.
#pragma once

#include "toolkit/LayoutLayer.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf {
class Task;
}

namespace qf::app {

class LoadingScreenLayer : public LayoutLayer {
public:
    // The shortest time the screen is shown once the splash is gone (seconds).
    static constexpr float kMinimumShownSeconds = 3.0f;

    explicit LoadingScreenLayer(std::shared_ptr<Task> task);
    ~LoadingScreenLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    bool IsOpaque() const override { return true; }

    // Builds the "loading" layout and picks its title.
    void Setup();
    // Picks one of the home town's loading strings as the title; none when
    // the town has none.
    void LoadStrings();
    // Puts the next layer below the fade and the layer host in this screen's
    // place.
    void LoadingFinished();

    void SetNextLayer(std::shared_ptr<Layer> layer) { m_NextLayer = std::move(layer); }
    const std::shared_ptr<Layer>& GetNextLayer() const { return m_NextLayer; }
    void SetFadeInAllowed(bool allowed) { m_FadeInAllowed = allowed; }
    const std::shared_ptr<Task>& GetTask() const { return m_Task; }
    bool IsStarted() const { return m_Started; }
    // The task's thread has started and not reported its end: another load
    // must not begin meanwhile.
    bool IsLoading() const;
    float GetShownTime() const { return m_ShownTime; }
    // The string id shown as the title; empty when there was none to pick.
    const Symbol& GetTitleStringID() const { return m_TitleStringID; }

private:
    std::shared_ptr<Task> m_Task;
    bool m_Started = false;
    std::shared_ptr<Layer> m_NextLayer;
    bool m_FadeInAllowed = true;
    float m_ShownTime = 0.0f;
    bool m_SplashSeenGone = false;
    Symbol m_TitleStringID;
};

} // namespace qf::app
