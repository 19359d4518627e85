// Sends a placed object to the inventory: it leaves the lot in a short
// flight, and the inventory counts it when the flight ends. The objects on a
// benchtop supplier fly with it, each on its own; the undo puts them all
// back in their slots. A cot in use stays.
#pragma once

#include "buildmode/live/actions/ActionAlterObject.h"

#include <vector>

namespace qf::app {

class ActionMoveToInventory : public ActionAlterObject {
public:
    // A lamp's light as it is stored and restored.
    static constexpr int32_t kLightOff = 0;
    static constexpr int32_t kLightAuto = 1;
    static constexpr int32_t kLightOn = 2;

    // One object that stood in a slot of a stored benchtop supplier.
    struct BenchtopItem {
        uint32_t m_Index = 0;
        Symbol m_Type;
        int32_t m_Facing = 0;
        int32_t m_LightState = kLightOff;
    };

    ActionMoveToInventory(BuildMode* buildMode, MapObject* object, bool isSubAction);
    ~ActionMoveToInventory() override;

    void Perform() override;
    void Rollback() override;

    // The light state of an object: automatic, on or off (0 for any object
    // that is no lamp).
    static int32_t LightStateOf(const MapObject& object);

    const Symbol& GetType() const { return m_Type; }
    const Tile& GetTile() const { return m_Tile; }
    int32_t GetFacing() const { return m_Facing; }
    int32_t GetLightState() const { return m_LightState; }
    const std::vector<BenchtopItem>& GetBenchtopItems() const { return m_BenchtopItems; }

private:
    // Switches a re-created lamp back to the recorded state.
    static void RestoreLight(MapObject* object, int32_t lightState);

    Symbol m_Type;
    Tile m_Tile;
    int32_t m_Facing = 0;
    bool m_IsSubAction = false;
    bool m_WasValid = false;
    bool m_WasInvalid = false;
    int32_t m_LightState = kLightOff;
    std::vector<BenchtopItem> m_BenchtopItems;
    // Whether the last Perform sent the object off, so that only then does
    // Rollback bring one back.
    bool m_Stored = false;
};

} // namespace qf::app
