// The developer menu. Registrations and loads are accepted and have no
// effect, so no entry is ever shown; only the menu's layer is remembered.
#pragma once

namespace qf {
namespace debug {

class DebugMenuLayer;

class DebugMenu {
public:
    // An entry that calls `function` with `context`.
    static void Add(const char* path, void (*function)(void* context), void* context);
    // An entry that edits `variable` within [minimum, maximum].
    static void Add(const char* path, int* variable, int minimum, int maximum);
    // An entry that calls `function`.
    static void Add(const char* path, void (*function)());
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
