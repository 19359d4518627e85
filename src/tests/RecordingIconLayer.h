// Icon layers for tests: they keep the state the game's layers keep and record
// what the scene asks of them. A test hands one to the scene
// (SceneGame::SetIconLayer) or installs it in the game layer.
#pragma once

#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <vector>

namespace qf::app {

template <class TLayer>
class RecordingIconLayerOf : public TLayer {
public:
    void ToggleMapObjectIcons(int state) override
    {
        if (state != TLayer::GetMapObjectIconState())
            m_IconStateChanges.push_back(state);
        TLayer::ToggleMapObjectIcons(state);
    }
    void ClearIcons() override { ++m_ClearCount; }
    void Refresh() override { ++m_RefreshCount; }
    void RemoveObjectActionEffects(MapObject* object) override { m_RemovedActionEffects.push_back(object); }
    void RemoveBusyEffect(const ZebObject* zeb) override { m_RemovedBusyEffects.push_back(zeb); }

    // The states that changed the icons, oldest first.
    std::vector<int> m_IconStateChanges;
    int m_ClearCount = 0;
    int m_RefreshCount = 0;
    std::vector<MapObject*> m_RemovedActionEffects;
    std::vector<const ZebObject*> m_RemovedBusyEffects;
};

using RecordingIconLayer = RecordingIconLayerOf<IconLayer>;

class RecordingTownMapIconLayer final : public RecordingIconLayerOf<TownMapIconLayer> {
public:
    void HideTownMapIconsExcept(const Symbol& type) override
    {
        TownMapIconLayer::HideTownMapIconsExcept(type);
        m_HideExceptTypes.push_back(type);
    }
    void CancelPointer(int id) override { m_CancelledPointers.push_back(id); }

    // The types spared by HideTownMapIconsExcept, oldest first.
    std::vector<Symbol> m_HideExceptTypes;
    std::vector<int> m_CancelledPointers;
};

} // namespace qf::app
