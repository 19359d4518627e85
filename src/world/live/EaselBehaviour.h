// An easel: the canvas it shows (empty, being filled, or one of six
// finished paintings), kept in its save as "current_canvas".
#pragma once

#include "world/live/MapObjectBehaviour.h"

namespace qf::app {

class EaselBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Easel;

    explicit EaselBehaviour(MapObject& easel) : MapObjectBehaviour(easel, kKind) {}

    // Shows canvas state 0 to 7 on the object's model and keeps the state;
    // emptying the canvas forgets that it was admired. The painting actions
    // switch whatever they paint at, so any object answers the same.
    static void SwitchCanvas(MapObject& object, int state);
    // The canvas kept in the save, on a model just assembled.
    void ShowStoredCanvas();
};

} // namespace qf::app
