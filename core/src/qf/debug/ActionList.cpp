// Creation and deletion of the debug action list.
#include "qf/debug/ActionList.h"

namespace qf {
namespace debug {

namespace {

ActionList* s_ActionList = nullptr;

} // namespace

void ActionList::Init()
{
    if (!s_ActionList)
        s_ActionList = new ActionList;
}

void ActionList::Shutdown()
{
    delete s_ActionList;
    s_ActionList = nullptr;
}

ActionList* ActionList::Get()
{
    return s_ActionList;
}

} // namespace debug
} // namespace qf
