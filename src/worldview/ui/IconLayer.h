// The layer of icons drawn over the world (people's and objects' icons) as
// the game reaches it so far: the world view fills the layer in; until then
// it keeps the state it was given and records what it was asked to do, so
// that the scene's callers can be checked.
#pragma once

#include <vector>

namespace qf::app {

class MapObject;
class ZebObject;

class IconLayer {
public:
    // The object icons' states.
    static constexpr int kIconsEnabled = 0;
    static constexpr int kIconsHidden = 1;

    IconLayer() = default;
    virtual ~IconLayer();

    // Shows (kIconsEnabled) or hides (kIconsHidden) every object icon; the
    // state an icon added later starts in. An equal state changes nothing.
    void ToggleMapObjectIcons(int state);
    int GetMapObjectIconState() const { return m_MapObjectIconState; }
    // The states that changed the icons, oldest first.
    const std::vector<int>& GetIconStateChanges() const { return m_IconStateChanges; }

    // Removes every icon at the end of a game scene.
    void ClearIcons() { ++m_ClearCount; }
    int GetClearCount() const { return m_ClearCount; }
    // Asks every icon to refresh itself.
    void Refresh() { ++m_RefreshCount; }
    int GetRefreshCount() const { return m_RefreshCount; }

    // Removes the icons shown for the object's actions.
    void RemoveObjectActionEffects(MapObject* object) { m_RemovedActionEffects.push_back(object); }
    const std::vector<MapObject*>& GetRemovedActionEffects() const { return m_RemovedActionEffects; }
    // Removes the progress bar shown while the person is busy.
    void RemoveBusyEffect(const ZebObject* zeb) { m_RemovedBusyEffects.push_back(zeb); }
    const std::vector<const ZebObject*>& GetRemovedBusyEffects() const { return m_RemovedBusyEffects; }

private:
    int m_MapObjectIconState = kIconsEnabled;
    std::vector<int> m_IconStateChanges;
    int m_ClearCount = 0;
    int m_RefreshCount = 0;
    std::vector<MapObject*> m_RemovedActionEffects;
    std::vector<const ZebObject*> m_RemovedBusyEffects;
};

} // namespace qf::app
