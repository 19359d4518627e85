// The game's log channels, made in this order when the program's static
// objects are made.
#include "game/GameLogChannels.h"

namespace qf::app {

// Defines the channels as namespace-scope objects, each built from its name, the address of the
// shared trace channel and two flags. The language makes them from top to bottom within this
// source file and destroys them in reverse, but fixes no such order against objects of other
// source files. Code that runs while statics are still being made elsewhere therefore cannot count
// on a channel being ready.
qf::log::LogBuffer traceActions("actions", &qf::log::trace, false, false);
qf::log::LogBuffer traceApplication("application", &qf::log::trace, false, false);
qf::log::LogBuffer traceBuildMode("buildmode", &qf::log::trace, false, false);
qf::log::LogBuffer traceMAZ("maz", &qf::log::trace, false, false);
qf::log::LogBuffer traceCareer("career", &qf::log::trace, false, false);
qf::log::LogBuffer traceGhosts("ghosts", &qf::log::trace, false, false);
qf::log::LogBuffer traceGoals("goals", &qf::log::trace, false, false);
qf::log::LogBuffer traceLoading("loading", &qf::log::trace, false, false);
// The registered name differs from the variable's: a lookup by text needs "locationai", not
// "location".
qf::log::LogBuffer traceLocation("locationai", &qf::log::trace, false, false);
qf::log::LogBuffer traceMTX("MTX", &qf::log::trace, false, false);
qf::log::LogBuffer traceNetwork("network", &qf::log::trace, false, false);
qf::log::LogBuffer traceObjects("objects", &qf::log::trace, false, false);
qf::log::LogBuffer traceOccupied("occupied", &qf::log::trace, false, false);
qf::log::LogBuffer tracePathfinding("pathfinding", &qf::log::trace, false, false);
qf::log::LogBuffer tracePointers("pointers", &qf::log::trace, false, false);
// Letter case is part of the name, here as in "MTX" and "relationshipAction"; the test compares
// the names exactly.
qf::log::LogBuffer tracePortrait("Portrait", &qf::log::trace, false, false);
qf::log::LogBuffer traceRelationshipAction("relationshipAction", &qf::log::trace, false, false);
qf::log::LogBuffer traceRelationships("relationships", &qf::log::trace, false, false);
qf::log::LogBuffer traceShop("shop", &qf::log::trace, false, false);
qf::log::LogBuffer traceSerialization("serialization", &qf::log::trace, false, false);
qf::log::LogBuffer traceSound("sound", &qf::log::trace, false, false);
qf::log::LogBuffer traceTraits("traits", &qf::log::trace, false, false);
qf::log::LogBuffer traceUI("ui", &qf::log::trace, false, false);
qf::log::LogBuffer traceUpdater("updater", &qf::log::trace, false, false);
qf::log::LogBuffer traceWatchers("watchers", &qf::log::trace, false, false);

} // namespace qf::app
