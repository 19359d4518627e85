// How long an action takes: the people simulation installs its answer; until
// then every action takes 0 milliseconds.
#pragma once

#include <cstdint>

namespace qf::app {

class Action;
class IZebObject;
class IMapObject;
class IObjectType;

// Zeb, placed object and object type may each be null (an object type asks
// for its first action with neither Zeb nor placed object).
using ActionLengthFunction = uint32_t (*)(const IZebObject* zeb, const Action* action, const IMapObject* placedObject,
                                          const IObjectType* objectType);

// The action's length in milliseconds.
uint32_t GetLengthOfAction(const IZebObject* zeb, const Action* action, const IMapObject* placedObject,
                           const IObjectType* objectType);

// Installs the answer; null restores the 0 ms default.
void SetActionLengthFunction(ActionLengthFunction function);

} // namespace qf::app
