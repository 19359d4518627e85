// GiftWidget: the pressable gift of the party boat page. A press on it plays
// its child's "PRESSING"; the release over it plays "ACTIVE", disables the
// gift and runs its handler; a release elsewhere or a cancel plays "IDLE".
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class GiftWidget : public LayoutWidget {
public:
    explicit GiftWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~GiftWidget() override;

    bool OnEvent(const Event& event) override;
    // The first node appended plays the gift's state clips.
    void AppendChild(const NodePtr& child) override;
    // Back to a visible, enabled, idle gift with no press.
    void ResetState();

    void SetClickHandler(std::function<void()> handler) { m_ClickHandler = std::move(handler); }
    void SetClickSound(const Symbol& sound) { m_ClickSound = sound; }
    int32_t GetPressingPointer() const { return m_PressingPointer; }

private:
    bool CanTakeInput(float x, float y);
    void PlayChildClip(const char* clip);

    std::function<void()> m_ClickHandler;
    Symbol m_ClickSound;
    NodePtr m_AnimatedChild;
    int32_t m_PressingPointer = -1;
};

} // namespace qf::app
