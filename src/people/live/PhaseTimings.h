// How long phases and actions take, in milliseconds: from the phase-timing
// table, the animation data and, for code-driven phases, the person's
// situation; and how many cycles a loop phase needs.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class Action;
class MapObject;
class ObjectType;
class Phase;
class ZebObject;

// The animation's length for the type's animation data; 0 when anything is
// missing.
int32_t LengthOfAnim(const ObjectType* type, const Symbol& animation);
int32_t GetLengthOfPhase(ZebObject* person, const Action* action, const ObjectType* type, const Phase& phase);
int32_t HandleCodeDrivenPhaseTiming(ZebObject* person, const Action* action, const ObjectType* type,
                                    const Phase& phase);
// From the phase index to the action's end.
int32_t GetLengthOfActionFrom(int firstPhase, ZebObject* person, const Action* action, MapObject* object,
                              const ObjectType* type);
int32_t GetLengthOfAction(ZebObject* person, const Action* action, MapObject* object, const ObjectType* type);
int32_t CalculateNumLoopsFromRequiredTime(ZebObject* person, const Phase& phase, const ObjectType* type,
                                          const Symbol& actionId, const Symbol& argument);

// Gives the definitions' action length (their idealised times, experience
// and prices) these lengths: a live person, placed object and object type
// are used when the callers pass them; a negative length counts as none.
void InstallActionLength();

} // namespace qf::app
