// The defaults of developer menu entries, the folder line, and the
// installable store of saved values.
#include "qf/debug/IAction.h"

#include "qf/debug/IActionValues.h"

#include <atomic>

namespace qf {
namespace debug {

namespace {

std::atomic<IActionValueStore*> s_ActionValueStore{ nullptr };

} // namespace

void IAction::Deserialize(const IActionValues&, const char*) {}

void IAction::Serialize(IActionValues&, const char*) const {}

String NodeAction::GetAnnotation() const
{
    return StringFromCString("...");
}

void SetActionValueStore(IActionValueStore* store)
{
    s_ActionValueStore.store(store);
}

IActionValueStore* GetActionValueStore()
{
    return s_ActionValueStore.load();
}

} // namespace debug
} // namespace qf
