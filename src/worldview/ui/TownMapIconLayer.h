// The icon layer of the town map as the game reaches it so far: the intro
// level that reveals the buildings' icons step by step, whether the layer is
// shown and its home icon.
#pragma once

#include "worldview/ui/IconLayer.h"

#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::app {

class TownMapIcon;

class TownMapIconLayer : public IconLayer {
public:
    TownMapIconLayer() = default;
    ~TownMapIconLayer() override;

    // The intro level (1 while the intro runs, 2 once the home shows, up to
    // 8); setting it refreshes the icons.
    void SetTownMapIconIntroLevel(int level);
    int GetTownMapIconIntroLevel() const { return m_IntroLevel; }

    // Hides every town-map icon.
    void HideTownMapIcons();
    // Hides every town-map icon but those of objects of `type` (the icon work
    // spares them; until then every icon counts as hidden).
    virtual void HideTownMapIconsExcept(const Symbol& type);
    bool AreTownMapIconsHidden() const { return m_IconsHidden; }

    // The icon of the player's home; null while there is none. The map
    // objects give the layer its icons; until they exist the home icon is set.
    std::shared_ptr<TownMapIcon> GetHomeIcon() const { return m_HomeIcon; }
    void SetHomeIcon(const std::shared_ptr<TownMapIcon>& icon) { m_HomeIcon = icon; }

    // Drops the pointer with that id from the layer's own touch handling,
    // which the icon work builds; until then it does nothing.
    virtual void CancelPointer(int id) { (void)id; }

    // Whether the game shows the layer (on the town map).
    bool IsShown() const { return m_Shown; }
    void SetShown(bool shown) { m_Shown = shown; }

    // ---- What the town map's buildings ask (the icon work fills them) ----
    // Takes a building's icon into the layer.
    virtual void AddTownMapIcon(const std::shared_ptr<TownMapIcon>& icon) { (void)icon; }
    // Has the next update work the intro level out again (the icon work
    // does; until then the request is kept as a flag).
    virtual void UpdateTownMapIntroLevel() { m_IntroLevelCheckPending = true; }
    bool IsIntroLevelCheckPending() const { return m_IntroLevelCheckPending; }

    // ---- phases: a person came back from a drive (the icon work fills it) ----
    // Refreshes the count of people on every town-map icon.
    virtual void UpdateTownMapIconZebCounts() {}

private:
    int m_IntroLevel = 2;
    bool m_IconsHidden = false;
    bool m_Shown = false;
    bool m_IntroLevelCheckPending = false;
    std::shared_ptr<TownMapIcon> m_HomeIcon;
};

} // namespace qf::app
