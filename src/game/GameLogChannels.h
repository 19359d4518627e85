// The game's named log channels. Each passes what it is given to the
// engine's trace channel, and each starts disabled, so nothing reaches the
// log until a developer turns a channel on.
#pragma once

#include "qf/LogBuffer.h"

namespace qf::app {

extern qf::log::LogBuffer traceActions;
extern qf::log::LogBuffer traceApplication;
extern qf::log::LogBuffer traceBuildMode;
extern qf::log::LogBuffer traceMAZ;
extern qf::log::LogBuffer traceCareer;
extern qf::log::LogBuffer traceGhosts;
extern qf::log::LogBuffer traceGoals;
extern qf::log::LogBuffer traceLoading;
extern qf::log::LogBuffer traceLocation;
extern qf::log::LogBuffer traceMTX;
extern qf::log::LogBuffer traceNetwork;
extern qf::log::LogBuffer traceObjects;
extern qf::log::LogBuffer traceOccupied;
extern qf::log::LogBuffer tracePathfinding;
extern qf::log::LogBuffer tracePointers;
extern qf::log::LogBuffer tracePortrait;
extern qf::log::LogBuffer traceRelationshipAction;
extern qf::log::LogBuffer traceRelationships;
extern qf::log::LogBuffer traceShop;
extern qf::log::LogBuffer traceSerialization;
extern qf::log::LogBuffer traceSound;
extern qf::log::LogBuffer traceTraits;
extern qf::log::LogBuffer traceUI;
extern qf::log::LogBuffer traceUpdater;
extern qf::log::LogBuffer traceWatchers;

} // namespace qf::app
