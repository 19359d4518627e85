// The developer menu's one entry point: engine and game code register
// toggles, sliders, colour editors, commands, text lines and choice lists by
// path ("Core/Renderer/Max Texture Size"). In the shipped build only choice
// lists reach the registry (the debug action list) and every other
// registration, removal, load and save returns at once; the developer switch
// (the host's "--debug-menu") makes them all live, for development and tests.
#pragma once

#include "qf/String.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/debug/IAction.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qf {
class Color;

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

    // The developer switch: set by the host before the application is
    // created; off in the shipped build.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // The screen region that would open the menu.
    static void SetActivationRegion(const Region& region);
    static Region GetActivationRegion();

    // A command that calls `function` with `context`.
    static void Add(const char* path, void (*function)(void* context), void* context);
    // An editor of `variable` within [minimum, maximum].
    static void Add(const char* path, int* variable, int minimum, int maximum);
    // A command that calls `function`.
    static void Add(const char* path, void (*function)());
    // A command run when the entry is chosen.
    static void Add(const char* path, std::function<void()> command);
    // A switch that edits `variable`.
    static void Add(const char* path, bool* variable);
    // A slider that edits `variable` between two bounds (in either order).
    static void Add(const char* path, float* variable, float lower, float upper);
    // A slider through accessors.
    static void Add(const char* path, std::function<float()> getter, std::function<void(float)> setter, float lower,
                    float upper);
    // A switch read through `getter` and written through `setter`.
    static void Add(const char* path, std::function<bool()> getter, std::function<void(bool)> setter);
    // Sliders over the channels of `variable`, each within its channel's
    // range between the two colours.
    static void Add(const char* path, Color* variable, Color minimum, Color maximum);
    // An entry that runs `action`.
    static void Add(const char* path, std::unique_ptr<IAction> action);
    // A line that shows the text `getter` produces.
    static void AddCString(const char* path, std::function<CString()> getter);
    // Removes the entry at `path` and every entry below it.
    static void Remove(const char* path);

    // A choice of values read through `getter` and written through
    // `setter`, registered in every build (replacing what is at the path and
    // below it); choices are added through the result.
    template <typename T>
    static ChoiceActionRef<T> AddChoice(const char* path, std::function<T()> getter,
                                        std::function<void(const T&)> setter)
    {
        auto action = std::make_shared<ChoiceAction<T>>(nullptr, std::move(getter), std::move(setter));
        if (path)
            ActionList::GetActionList().Add(path, action);
        return action;
    }

    // Loads the saved values of the entries under `prefix`: those registered
    // and those registered later.
    static void Load(const char* prefix);
    // Called when the menu is shown; the menu lists the registry afresh
    // whenever it changed, so there is nothing more to do.
    static void Refresh();
    // Marks the entries under `prefix` to be saved by SaveAllAutosaveItems.
    static void AddAutosaveItem(const char* prefix);
    // Saves the values of the marked entries, leaving out the paths the
    // registry excludes from saving.
    static void SaveAllAutosaveItems();

    // The path prefixes the menu shows; empty shows everything.
    static std::vector<CString>& GetWhitelistItems();
    // Whether `path` lies under a whitelisted prefix or is a folder on the
    // way to one (a textual prefix test both ways).
    static bool IsWhitelisted(const CString& path);

    // Writes each top-level folder of the registry with its direct
    // children to the info channel, one line a folder: what a developer
    // can reach while the menu is not on screen.
    static void LogFolders();

    // The host's requests, for runs without taps: show the menu at the
    // folder `path` once the first screen is up, and do what tapping the
    // line of the entry `path` does once the entry exists (repeatable,
    // in order). Each is carried out once, by the menu's layer.
    static void RequestOpen(const CString& path);
    static void RequestChoose(const CString& path);
    // The open request, false when there is none; taking it clears it.
    static bool TakeOpenRequest(CString& path);
    // The first choose request not yet carried out, false when none is left.
    static bool PeekChooseRequest(CString& path);
    static void PopChooseRequest();

    // The menu's layer registers itself when it is created.
    static void SetDebugMenuLayer(DebugMenuLayer* layer);
    static DebugMenuLayer* GetDebugMenuLayer();
    // Forgets the registered layer without deleting it.
    static void ReleaseDebugMenuLayer();
};

} // namespace debug
} // namespace qf
