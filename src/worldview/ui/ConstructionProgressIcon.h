// ConstructionProgressIcon: a tappable widget anchored in the world, from the
// world view and its HUD. So far only what layouts need of it: it is made from
// an identifier and its layout entity; its subsystem fills it in.
#pragma once

#include "worldview/ui/ClickableWorldspaceWidget.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ConstructionProgressIcon : public ClickableWorldspaceWidget {
public:
    ConstructionProgressIcon(const Symbol& identifier,
                             const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ConstructionProgressIcon() override;

    // ---- The cot's infant icon: greyed out, and what its tap runs ----
    void SetDisabled(bool disabled) { m_Disabled = disabled; }
    bool IsDisabled() const { return m_Disabled; }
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
    bool m_Disabled = false;
    std::function<void()> m_TapHandler;
    Symbol m_TapSound;
};

} // namespace qf::app
