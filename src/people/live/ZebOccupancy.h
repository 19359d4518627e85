// How a person claims the spots of the objects it uses (interest points,
// through occupancy locks: the posture object's, the carried object's and the
// others it holds), picks up, carries and puts down a small object, and the
// per-frame states of waiting for a spot and of following another person's
// animation on a shared support model. The locks are the person's fields,
// which the whole simulation reads; this holds the steps.
#pragma once

#include "people/OccupiedLock.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class MapObject;
class ZebObject;

class ZebOccupancy {
public:
    // The person is reached through its public members only.
    explicit ZebOccupancy(ZebObject& person) : m_Person(person) {}
    ZebOccupancy(const ZebOccupancy&) = delete;
    ZebOccupancy& operator=(const ZebOccupancy&) = delete;

    // Claiming spots.
    bool SetOccupied(MapObject* object, int slot, bool checkWalkable);
    bool OccupySpecialObject(OccupiedLock& lock, MapObject* object, bool appropriate);
    bool OccupyPostureObject(MapObject* object, bool appropriate);
    void ReleasePostureObject();
    void ReleaseOccupiedObject(MapObject* object);
    void ReleaseOccupiedObjects();
    OccupiedLock GetOccupiedObject(const MapObject* object) const;
    bool HasOccupied(const MapObject* object) const;

    // Carrying a small object in a hand or a mouth.
    void OccupyCarryObject(MapObject* object);
    void ReleaseCarryObject(const Symbol& animation);

    // Support models.
    void SetSupportNode(const Symbol& locator);
    void SetupSwingSupportModels(const Symbol& first, const Symbol& second);

    // The handlers of the waiting-for-a-spot and support person states.
    void ZebUpdateGetOccupied(int frameMS);
    void ZebUpdateSupport(int frameMS);

private:
    // The closest free spot (or the appropriate one), else any number of
    // people on an object that is never occupied.
    bool GetClosestOccupiedLock(MapObject* object, OccupiedLock& lock, bool appropriate);
    // The carried object's model moves under the carrier's hand or mouth and
    // back.
    void AttachCarryObject(MapObject* object);
    void DetachCarryObject(MapObject* object);

    ZebObject& m_Person;
};

} // namespace qf::app
