// The developer tools' list of debug actions: it owns the actions that the
// menu's registrations create and remembers which groups of values are never
// saved. Created at launch and deleted at system shutdown; it sits in the core
// so that every layer of the engine can register with it.
#pragma once

#include "qf/String.h"
#include "qf/debug/Action.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qf {
namespace debug {

class ActionList {
public:
    // Creates the singleton unless it exists.
    static void Init();
    // Deletes the singleton and its actions; nothing when it does not exist.
    static void Shutdown();
    // The singleton, or null when none exists (before Init, after Shutdown).
    static ActionList* Get();
    // The singleton, created here when none exists yet, so that a
    // registration made before launch or after shutdown still has a list to
    // go to (Init then keeps it; the next Shutdown deletes it). It is never
    // null; references to it and to its actions stay valid until Shutdown.
    static ActionList& GetActionList();

    // Takes `action` (never null) and keeps it until the list is deleted;
    // returns it.
    template <typename A>
    A& Add(std::unique_ptr<A> action)
    {
        A& added = *action;
        AddAction(std::unique_ptr<Action>(std::move(action)));
        return added;
    }

    // Marks the values of `group` (a menu path prefix such as
    // "Core/Renderer") as never saved. Null is ignored.
    void DisableSerialization(const char* group);
    bool IsSerializationDisabled(const char* group) const;

    size_t GetActionCount() const;
    // The action added `index`-th, or null past the end.
    Action* GetAction(size_t index) const;

private:
    ActionList() = default;
    void AddAction(std::unique_ptr<Action> action);

    mutable std::mutex m_Mutex;
    std::vector<std::unique_ptr<Action>> m_Actions;
    std::vector<CString> m_UnserializedGroups;
};

} // namespace debug
} // namespace qf
