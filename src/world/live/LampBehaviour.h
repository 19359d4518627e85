// A lamp: switched on or off it shows its on or off model, a lamp that
// lights (not a no-light one) adds its light to its room or takes it away,
// and a fire lamp burns with its flame and sound while on. Left to automatic
// light ("autolight" in its save) it follows its room or the night.
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class LampBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Lamp;

    explicit LampBehaviour(MapObject& lamp) : MapObjectBehaviour(lamp, kKind) {}

    // The set-up of a placed lamp: a fire lamp leaves automatic light, a lamp
    // on automatic light takes its status, and one with an idle clip plays
    // it.
    void Init(bool hasIdle);
    // The model work of switching; the object keeps its on flag.
    void Switch(bool on);
    // A lamp going while lit takes its light from its room.
    void LeaveRoom();
};

} // namespace qf::app
