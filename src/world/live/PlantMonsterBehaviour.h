// The plant monster a risky harvest grows on a garden stake's tile: it
// idles, turns to and harasses people near it, faces whoever fights it, and
// goes once defeated, clearing the stake.
#pragma once

#include "qf/RefCounted.h"
#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class IZebObject;

class PlantMonsterBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::PlantMonster;

    explicit PlantMonsterBehaviour(MapObject& monster) : MapObjectBehaviour(monster, kKind) {}
    ~PlantMonsterBehaviour() override;

    // Every frame: the monster's states (0 spawning, 1 idle, 2 fought, 3
    // turning to its target, 4 facing it, 5 harassing, 6 tentacles, 7 going).
    void Update(int dtMs);
    // Every game second: the nearest person becomes the target.
    void UpdateGameTick();
    IZebObject* FindNearbyZeb() const;
    // Turns towards the person by up to a step of dtMs; true once facing.
    bool FaceZeb(IZebObject* zeb, int dtMs);
    // Faces the person's side of the object at once, as the herbicide's
    // sprayer asks of its target.
    static void SnapToFace(MapObject& object, IZebObject* zeb);
    void Defeated();
    IZebObject* GetTarget() const;

private:
    // The person it harasses; held so that a person leaving the scene
    // between two ticks leaves no dangling target.
    qf::Ref<MapObject> m_Target;
};

} // namespace qf::app
