// The developer menu. Registrations and loads are accepted and have no
// effect, so no entry is ever shown and every registered variable keeps its
// value; only choice actions reach a registry (the debug action list), and the
// menu's layer is remembered.
#pragma once

#include "qf/debug/Action.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/ChoiceAction.h"

#include <functional>
#include <memory>
#include <utility>

namespace qf {
namespace debug {

class DebugMenuLayer;

class DebugMenu {
public:
    // A rectangle of the screen, in points from its top-left corner.
    struct Region {
        float m_X = 0;
        float m_Y = 0;
        float m_Width = 0;
        float m_Height = 0;
        bool operator==(const Region&) const = default;
    };

    // The screen region that would open the menu; kept, as the menu never
    // opens in this build.
    static void SetActivationRegion(const Region& region);
    static Region GetActivationRegion();

    // An entry that calls `function` with `context`.
    static void Add(const char* path, void (*function)(void* context), void* context);
    // An entry that edits `variable` within [minimum, maximum].
    static void Add(const char* path, int* variable, int minimum, int maximum);
    // An entry that calls `function`.
    static void Add(const char* path, void (*function)());
    // A switch that edits `variable`.
    static void Add(const char* path, bool* variable);
    // A slider that edits `variable` between two bounds (in either order).
    static void Add(const char* path, float* variable, float lower, float upper);
    // A switch read through `getter` and written through `setter`.
    static void Add(const char* path, std::function<bool()> getter, std::function<void(bool)> setter);
    // An entry that runs `action`; the menu takes it (here it is deleted at once).
    static void Add(const char* path, std::unique_ptr<Action> action);
    // Removes the entries at or below `path`.
    static void Remove(const char* path);

    // A choice of values read through `getter` and written through `setter`,
    // added to the debug action list; choices are added through the result,
    // which stays valid until the list is shut down.
    template <typename T>
    static ChoiceAction<T>& AddChoice(const char* path, std::function<T()> getter,
                                      std::function<void(T)> setter)
    {
        return ActionList::GetActionList().Add(
            std::make_unique<ChoiceAction<T>>(path, std::move(getter), std::move(setter)));
    }

    // Loads the saved values of a group of entries.
    static void Load(const char* group);
    static void SaveAllAutosaveItems();

    // The menu's layer registers itself when it is created.
    static void SetDebugMenuLayer(DebugMenuLayer* layer);
    static DebugMenuLayer* GetDebugMenuLayer();
    // Forgets the registered layer without deleting it.
    static void ReleaseDebugMenuLayer();
};

} // namespace debug
} // namespace qf
