// What the town map's building icons ask of the game scene about their
// buildings: the placed objects live in the world's target above the world
// view, so the game scene answers for them and installs this while it runs;
// tests install scripted ones. The answers are neutral by default (no type,
// no revenue, nothing under construction, taps blocked).
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class MapObject;

class ITownMapScene {
public:
    virtual ~ITownMapScene();

    // Whether the building's object type, or one it derives from, is `type`.
    virtual bool IsType(const MapObject* building, const Symbol& type) const
    {
        (void)building;
        (void)type;
        return false;
    }
    // The building's id (its object type's id on the town map).
    virtual Symbol GetBuildingID(const MapObject* building) const
    {
        (void)building;
        return Symbol();
    }
    // Whether the building has an object type at all.
    virtual bool HasObjectType(const MapObject* building) const { return GetBuildingID(building) != Symbol(); }
    // A text field of the building's object-type definition; false when the
    // definition is gone or lacks the field.
    virtual bool GetDefinitionText(const MapObject* building, const char* field, CString& out) const
    {
        (void)building;
        (void)field;
        (void)out;
        return false;
    }
    // The trigger that unlocks the building's type ("unlock_event"); empty
    // without one.
    virtual Symbol GetUnlockEvent(const MapObject* building) const
    {
        (void)building;
        return Symbol();
    }

    // ---- Revenue and construction ----
    virtual bool HasRevenueToBeCollected(const MapObject* building) const
    {
        (void)building;
        return false;
    }
    // The time left on the building's revenue timer, milliseconds; 0 without one.
    virtual int64_t GetRevenueMillis(const MapObject* building) const
    {
        (void)building;
        return 0;
    }
    virtual bool IsConstructionFinished(const MapObject* building) const
    {
        (void)building;
        return true;
    }
    // The building lot's construction time in seconds; negative without lot data.
    virtual int64_t GetConstructionSeconds(const MapObject* building) const
    {
        (void)building;
        return -1;
    }
    // The construction time left, milliseconds.
    virtual int64_t GetRemainingConstructionMillis(const MapObject* building) const
    {
        (void)building;
        return 0;
    }

    // ---- People ----
    // The house the building stands for (empty for none).
    virtual Symbol GetHouseForObject(const MapObject* building) const
    {
        (void)building;
        return Symbol();
    }
    // How many controllable people are at work there now.
    virtual int GetZebsWorkingAt(const MapObject* building) const
    {
        (void)building;
        return 0;
    }
    // The player's friend count as last reported by the online services.
    virtual int GetLatestFriendCount() const { return 0; }
    // The player level the first house of the town's people needs; negative
    // when the lot data names none.
    virtual int GetFirstNPCHouseLevel() const { return -1; }

    // ---- Taps ----
    // Cancels the pointer at the game layer.
    virtual void CancelPointer(int pointer) { (void)pointer; }
    // Whether a tap on the map must do nothing now: a scene change is
    // pending, the scene is busy or the interface blocks input.
    virtual bool IsTapBlocked() const { return true; }
    // Acts on the building as a tap on it would.
    virtual void ProcessInputForMapObject(MapObject* building) { (void)building; }

    // The installed scene; null while no game scene runs.
    static ITownMapScene* Get() { return s_Installed; }
    // Installs the scene (null removes it); the caller keeps it alive.
    static void Install(ITownMapScene* scene) { s_Installed = scene; }

private:
    static inline ITownMapScene* s_Installed = nullptr;
};

} // namespace qf::app
