// What the town map's building icons ask of the game scene, answered from the
// scene's placed objects, its world, its people and its revenue tracker. The
// scene installs it with its world-space answers for the length of a visit.
#pragma once

#include "worldview/ui/ITownMapScene.h"

namespace qf::app {

class SceneGame;

class SceneTownMapIcons final : public ITownMapScene {
public:
    explicit SceneTownMapIcons(SceneGame& scene) : m_Scene(scene) {}
    ~SceneTownMapIcons() override;

    bool IsType(const MapObject* building, const Symbol& type) const override;
    Symbol GetBuildingID(const MapObject* building) const override;
    bool GetDefinitionText(const MapObject* building, const char* field, CString& out) const override;
    Symbol GetUnlockEvent(const MapObject* building) const override;
    bool HasRevenueToBeCollected(const MapObject* building) const override;
    int64_t GetRevenueMillis(const MapObject* building) const override;
    bool IsConstructionFinished(const MapObject* building) const override;
    int64_t GetConstructionSeconds(const MapObject* building) const override;
    int64_t GetRemainingConstructionMillis(const MapObject* building) const override;
    Symbol GetHouseForObject(const MapObject* building) const override;
    int GetZebsWorkingAt(const MapObject* building) const override;
    int GetLatestFriendCount() const override;
    int GetFirstNPCHouseLevel() const override;
    void CancelPointer(int pointer) override;
    bool IsTapBlocked() const override;
    void ProcessInputForMapObject(MapObject* building) override;

private:
    SceneGame& m_Scene;
};

} // namespace qf::app
