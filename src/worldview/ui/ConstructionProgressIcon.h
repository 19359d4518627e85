// An object's timed construction over it: a progress bar while the owner's
// timer runs, then a ready state, or a complete state once the owner's
// complete flag is set; each state shows its own image. The cot's infant
// icon uses it greyed out with a tap handler of its own.
#pragma once

#include "worldview/ui/ClickableWorldspaceWidget.h"

#include "qf/String.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new {
class Sprite;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ProgressBar;

class ConstructionProgressIcon : public ClickableWorldspaceWidget {
public:
    enum ImageType : int32_t {
        IMAGE_DISABLED = 0,
        IMAGE_COMPLETE = 1,
        IMAGE_ENABLED = 2,
    };
    // m_State: created, disabled, set up (ready), building, complete.
    static constexpr int32_t kStateCreated = 0;
    static constexpr int32_t kStateDisabled = 1;
    static constexpr int32_t kStateReady = 2;
    static constexpr int32_t kStateBuilding = 3;
    static constexpr int32_t kStateComplete = 4;

    ConstructionProgressIcon(const Symbol& identifier,
                             const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ConstructionProgressIcon() override;

    void OnUpdate(const Timestep& timestep) override;

    // Stores the owner, its timer's event id and the complete flag's field
    // name, finds the children and shows the ready state.
    void Setup(const MapObject* owner, const Symbol& timerEventId, const char* completeFlagName);
    void SetImage(int32_t type, const CString& image);
    void SetDisabled(bool disabled);
    bool IsDisabled() const { return m_State == kStateDisabled; }
    int32_t GetState() const { return m_State; }
    const CString& GetImage(int32_t type) const { return m_Images[type]; }
    // The image the base image shows in the current state.
    const CString& GetShownImage() const;

    // ---- The cot's infant icon: what its tap runs ----
    // The handler runs on a tap after the sound plays.
    void SetTapHandler(std::function<void()> handler, const Symbol& sound)
    {
        m_TapHandler = std::move(handler);
        m_TapSound = sound;
    }
    const Symbol& GetTapSound() const { return m_TapSound; }
    // Runs the tap handler; false without one.
    bool Tap();

private:
    void UpdateImages();

    int32_t m_State = kStateCreated;
    Symbol m_TimerEventID;
    const char* m_CompleteFlagName = nullptr;
    std::shared_ptr<ProgressBar> m_ProgressBar;
    NodePtr m_ConstructingNode;
    std::shared_ptr<scene2d_new::Sprite> m_BaseImage;
    CString m_Images[3];
    std::function<void()> m_TapHandler;
    Symbol m_TapSound;
};

} // namespace qf::app
