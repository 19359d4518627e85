// What a placed object of one kind does beyond every placed object: the
// kind's own state and steps, owned by the object and chosen by its type
// whenever the type is set.
#pragma once

#include <cstdint>
#include <memory>

namespace qf::app {

class MapObject;

class MapObjectBehaviour {
public:
    enum class Kind : uint8_t {
        None,
        GardenPlant,
        PlantMonster,
        Door,
        Shower,
        TrashCan,
        Tv,
        Stereo,
        Stove,
        FishTank,
        Letterbox,
        RabbitHutch,
        Dancefloor,
        Easel,
        Cot,
        PetBowl,
        ConsumableContainer,
        TownMapBuilding,
        PeePuddle,
        Basin,
        Computer,
        MovieCamera,
        Lamp,
    };

    virtual ~MapObjectBehaviour() = default;
    MapObjectBehaviour(const MapObjectBehaviour&) = delete;
    MapObjectBehaviour& operator=(const MapObjectBehaviour&) = delete;

    Kind GetKind() const { return m_Kind; }

    // The kind the object's type asks for (None for a type without one).
    static Kind KindOf(const MapObject& object);
    // A fresh behaviour of the kind for the object; null for None.
    static std::unique_ptr<MapObjectBehaviour> Make(Kind kind, MapObject& object);

protected:
    MapObjectBehaviour(MapObject& object, Kind kind) : m_Object(object), m_Kind(kind) {}

    // The owner: a behaviour lives and dies with it and reads it through
    // its public interface only.
    MapObject& m_Object;

private:
    Kind m_Kind;
};

} // namespace qf::app
