// The installed action length, read from any thread that loads definitions.
#include "people/ActionLength.h"

#include <atomic>

namespace qf::app {

namespace {
std::atomic<ActionLengthFunction> s_ActionLengthFunction {nullptr};
} // namespace

uint32_t GetLengthOfAction(const IZebObject* zeb, const Action* action, const IMapObject* placedObject,
                           const IObjectType* objectType)
{
    const ActionLengthFunction function = s_ActionLengthFunction.load();
    return function ? function(zeb, action, placedObject, objectType) : 0;
}

void SetActionLengthFunction(ActionLengthFunction function)
{
    s_ActionLengthFunction.store(function);
}

} // namespace qf::app
