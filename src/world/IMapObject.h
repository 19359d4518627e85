// A placed object of the world (a person included) as the game's definitions,
// save game, sound and lot dialogs reach it: its id, its object type, its
// runtime flags, a stereo's channel, a town building's construction and its
// persistent timers. The live placed object (MapObject) implements it; tests
// use fakes.
#pragma once

#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <cstdint>

namespace qf::app {

class BuildableLot;
class IObjectType;
class MapObject;

class IMapObject {
public:
    virtual ~IMapObject() = default;

    // The object's id (a Zeb's id for a person).
    virtual Symbol GetID() const = 0;
    // The object's type; null when it has none.
    virtual const IObjectType* GetObjectType() const = 0;
    // True when the object's type is `type` or derives from it; false for
    // an object that knows no type.
    virtual bool IsType(const Symbol& type) const
    {
        (void)type;
        return false;
    }
    // True when any of the bits is set; none is for an object without
    // runtime state.
    virtual bool GetRuntimeFlag(uint32_t bits) const
    {
        (void)bits;
        return false;
    }
    // The channel a stereo plays on its speakers; empty for every object
    // that is no stereo of the world.
    virtual Symbol GetStereoChannel2D() const { return Symbol(); }

    // A town-map building under construction, as its progress dialog reads
    // and finishes it: the lot it is built from, the seconds left (negative
    // once passed), whether the end time is reached, and skipping the rest
    // of the wait. An object that is no such building has no lot, no time
    // left, is finished and skips nothing.
    virtual const BuildableLot* GetBuildableLot() const { return nullptr; }
    virtual int32_t BuildingSecondsTilConstructed() const { return 0; }
    virtual bool BuildingConstructionFinished() const { return true; }
    virtual void SkipConstructionTime() {}
    // Starts building the lot on an empty town-map site (the construction
    // dialog's build); nothing on an object that is no such site.
    virtual void StartConstruction(const BuildableLot* lot) { (void)lot; }
    // Takes a built town-map house down again (the house options' demolish):
    // its people go home, its record is emptied and the site is vacant;
    // nothing on an object that is no such building.
    virtual void ResetBuilding() {}
    // Puts the house design (its id and index among the templates) on an
    // empty house lot, charges its price and starts building it (the
    // add-house dialog's choice); nothing on an object that is no such lot.
    virtual void StartNPCHouseConstruction(const Symbol& templateId, int templateIndex)
    {
        (void)templateId;
        (void)templateIndex;
    }

    // The object's real-time timers that the save keeps, as a cot's baby
    // dialogs start, read and finish its building timer. An object that
    // keeps no timers has none and starts or finishes nothing.
    struct PersistentTimer {
        bool m_Present = false; // false: no timer of the event
        int64_t m_LengthMs = 0;
        int64_t m_Start = 0;    // UTC seconds
    };
    virtual PersistentTimer GetPersistentTimer(const Symbol& eventId) const
    {
        (void)eventId;
        return PersistentTimer();
    }
    // A timer of `seconds` from now; `allowDuplicate` starts it even while
    // one of the event runs.
    virtual void StartPersistentTimerSeconds(const Symbol& eventId, int32_t seconds, bool allowDuplicate)
    {
        (void)eventId;
        (void)seconds;
        (void)allowDuplicate;
    }
    // Ends every timer of the event now, as if it had run out.
    virtual void QuickCompletePersistentTimer(const Symbol& eventId) { (void)eventId; }

    // Where the object stands in the world, for the values that rise over
    // it; the origin for an object that stands nowhere.
    virtual Vectormath::Aos::Point3 GetWorldPosition() const { return Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f); }
    // The live placed object behind the interface, for the layers that take
    // one; null for an object that is none.
    virtual const MapObject* AsMapObject() const { return nullptr; }
};

} // namespace qf::app
