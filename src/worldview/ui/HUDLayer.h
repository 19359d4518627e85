// The HUD layer as the game reaches it so far: which of its parts are hidden
// and which single layout it shows. The world view fills in the layer itself;
// until then it records the flag bits and names it was given.
#pragma once

#include <string>
#include <vector>

namespace qf {
class Event;
}

namespace qf::app {

class LevelProgress;
class Symbol;
class ZebObject;

class HUDLayer {
public:
    // The level and experience bar of the player's details; null while the
    // HUD has none.
    LevelProgress* GetLevelProgress() const { return nullptr; } // The HUD's own layout fills this in.
    // Hides the HUD parts named by the flag bits (512: the parts hidden while
    // the appearance editor is open).
    void Hide(unsigned flags);
    // Shows the HUD parts named by the flag bits again.
    void Show(unsigned flags);
    // Shows only the layout of that name (the town map's intro steps).
    void DisplaySpecificLayoutOnly(const std::string& layout) { m_SpecificLayout = layout; }
    // Empty while every layout shows.
    const std::string& GetSpecificLayout() const { return m_SpecificLayout; }

    // The bits hidden now.
    unsigned GetHiddenFlags() const { return m_HiddenFlags; }
    // The flags of each Hide, oldest first.
    const std::vector<unsigned>& GetHideCalls() const { return m_HideCalls; }
    // The flags of each Show, oldest first.
    const std::vector<unsigned>& GetShowCalls() const { return m_ShowCalls; }

    // ---- What the town map's buildings ask (the HUD's own work fills them) ----
    virtual ~HUDLayer() = default;
    // Opens the career panel (a tapped workplace).
    virtual void ShowCareerPanel() {}
    // Events sent to the layer (a RefreshEvent after a building changed).
    virtual bool OnEvent(const Event& event)
    {
        (void)event;
        return false;
    }

    // ---- phases: the info-panel tutorial a phase of a learning action
    // starts (the HUD's own work runs it) ----
    virtual void DoInfoPanelTutorial(const Symbol& tutorial, ZebObject* zeb)
    {
        (void)tutorial;
        (void)zeb;
    }

private:
    unsigned m_HiddenFlags = 0;
    std::vector<unsigned> m_HideCalls;
    std::vector<unsigned> m_ShowCalls;
    std::string m_SpecificLayout;
};

} // namespace qf::app
