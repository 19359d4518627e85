// The developer menu's registration points, its switch, whitelist, saved
// values and layer.
#include "qf/debug/DebugMenu.h"

#include "qf/debug/FunctionAction.h"
#include "qf/debug/IActionValues.h"
#include "qf/debug/ValueActions.h"
#include "qf/LogBuffer.h"
#include "qf/math/Color.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>

namespace qf {
namespace debug {

namespace {

// Atomic because it is read without a lock by each registration, on whatever thread that runs.
std::atomic<bool> s_Enabled{ false };
// Not owned. The layer has to withdraw itself before it is destroyed, or readers are left with a
// dangling pointer.
std::atomic<DebugMenuLayer*> s_Layer{ nullptr };
// Set on the run-loop thread at start-up; read by whoever asks.
std::mutex s_RegionMutex;
DebugMenu::Region s_ActivationRegion;
std::mutex s_AutosaveMutex;
// Holds each prefix once, in the order they were first added.
std::vector<CString> s_AutosavePrefixes;
// Set by the host before the application runs; taken on the run-loop thread.
std::mutex s_RequestMutex;
// Kept apart from the path so that a request with an empty path still counts as one.
bool s_OpenRequested = false;
CString s_OpenPath;
// The oldest request is at the front.
std::vector<CString> s_ChooseRequests;

// A plain text test that knows nothing of path separators: "Core" matches "Core/Renderer" and also
// "CoreAudio". An empty prefix matches everything.
bool DebugMenuStartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Registers `action` when the switch is on; the shipped build keeps nothing.
void DebugMenuRegister(const char* path, std::shared_ptr<IAction> action)
{
    // The gate for each registration made in this file. The Add overloads test the switch earlier
    // as well, which spares them building an action that would be dropped here.
    if (!s_Enabled.load() || !path || !action)
        return;
    ActionList::GetActionList().Add(path, std::move(action));
}

} // namespace

void DebugMenu::SetEnabled(bool enabled)
{
    s_Enabled.store(enabled);
}

bool DebugMenu::IsEnabled()
{
    return s_Enabled.load();
}

void DebugMenu::Add(const char* path, void (*function)(void*), void* context)
{
    if (!s_Enabled.load())
        return;
    // Both pointers are captured as they are, so `context` must stay valid while the entry is
    // registered. A null function still makes an entry, one that does nothing when run.
    DebugMenuRegister(path, std::make_shared<FunctionAction>([function, context] {
                          if (function)
                              function(context);
                      }));
}

// The action reads and writes through the captured pointer, so the variable must outlive its
// entry. The bounds are handed on as given, unlike those of the float overloads, which are put in
// order first.
void DebugMenu::Add(const char* path, int* variable, int minimum, int maximum)
{
    if (!s_Enabled.load() || !variable)
        return;
    DebugMenuRegister(path, std::make_shared<IntAction>([variable] { return *variable; },
                                                        [variable](int value) { *variable = value; }, minimum, maximum));
}

void DebugMenu::Add(const char* path, void (*function)())
{
    if (!s_Enabled.load())
        return;
    // A null function becomes an empty std::function, and the entry is registered all the same.
    DebugMenuRegister(path, std::make_shared<FunctionAction>(function ? std::function<void()>(function)
                                                                      : std::function<void()>()));
}

void DebugMenu::Add(const char* path, std::function<void()> command)
{
    if (!s_Enabled.load())
        return;
    DebugMenuRegister(path, std::make_shared<FunctionAction>(std::move(command)));
}

void DebugMenu::Add(const char* path, bool* variable)
{
    if (!s_Enabled.load() || !variable)
        return;
    DebugMenuRegister(path, std::make_shared<BoolAction>([variable] { return *variable; },
                                                         [variable](bool value) { *variable = value; }));
}

void DebugMenu::Add(const char* path, float* variable, float lower, float upper)
{
    if (!s_Enabled.load() || !variable)
        return;
    // Ordering the bounds lets a caller pass them either way round: 10 and 0 give the range 0 to
    // 10.
    DebugMenuRegister(path, std::make_shared<FloatAction>([variable] { return *variable; },
                                                          [variable](float value) { *variable = value; },
                                                          std::min(lower, upper), std::max(lower, upper)));
}

void DebugMenu::Add(const char* path, std::function<float()> getter, std::function<void(float)> setter, float lower,
                    float upper)
{
    if (!s_Enabled.load())
        return;
    // The accessors are moved into the action and live as long as it does, so whatever they
    // capture must last that long too.
    DebugMenuRegister(path, std::make_shared<FloatAction>(std::move(getter), std::move(setter), std::min(lower, upper),
                                                          std::max(lower, upper)));
}

void DebugMenu::Add(const char* path, std::function<bool()> getter, std::function<void(bool)> setter)
{
    if (!s_Enabled.load())
        return;
    DebugMenuRegister(path, std::make_shared<BoolAction>(std::move(getter), std::move(setter)));
}

void DebugMenu::Add(const char* path, Color* variable, Color minimum, Color maximum)
{
    if (!s_Enabled.load() || !variable)
        return;
    DebugMenuRegister(path, ColorAction::ForVariable(variable, minimum, maximum));
}

// Takes ownership in every case. With the switch off or a null path the action is destroyed on
// return, so the caller must not keep a raw pointer to it.
void DebugMenu::Add(const char* path, std::unique_ptr<IAction> action)
{
    DebugMenuRegister(path, std::shared_ptr<IAction>(std::move(action)));
}

void DebugMenu::AddCString(const char* path, std::function<CString()> getter)
{
    if (!s_Enabled.load())
        return;
    DebugMenuRegister(path, std::make_shared<TextAction>(std::move(getter)));
}

void DebugMenu::Remove(const char* path)
{
    if (!s_Enabled.load() || !path)
        return;
    // A null registry means there is nothing to remove.
    if (ActionList* list = ActionList::Get())
        list->Remove(path);
}

// Does nothing without a value store or when the store has nothing for the prefix, which leaves
// the current values as they are.
void DebugMenu::Load(const char* prefix)
{
    IActionValueStore* store = GetActionValueStore();
    if (!s_Enabled.load() || !prefix || !store)
        return;
    std::shared_ptr<const IActionValues> values = store->Load(prefix);
    if (!values)
        return;
    ActionList& list = ActionList::GetActionList();
    // The registry shares ownership of the values, as it needs them after this call for entries
    // registered later under the prefix.
    list.AddLoadedValues(prefix, values);
    // Entries registered before the load take their values now.
    for (const NamedAction& entry : list.GetEntries()) {
        if (DebugMenuStartsWith(std::string_view(entry.name.data(), entry.name.size()), prefix))
            entry.action->Deserialize(*values, entry.name.c_str());
    }
}

void DebugMenu::Refresh() {}

void DebugMenu::AddAutosaveItem(const char* prefix)
{
    if (!s_Enabled.load() || !prefix)
        return;
    // Guards the check and the insertion together, so two threads adding the same prefix cannot
    // both find it absent.
    std::lock_guard<std::mutex> hold(s_AutosaveMutex);
    if (std::find(s_AutosavePrefixes.begin(), s_AutosavePrefixes.end(), prefix) == s_AutosavePrefixes.end())
        s_AutosavePrefixes.emplace_back(prefix);
}

void DebugMenu::SaveAllAutosaveItems()
{
    IActionValueStore* store = GetActionValueStore();
    ActionList* list = ActionList::Get();
    if (!s_Enabled.load() || !store || !list)
        return;
    // The list is copied so that the lock is free again before actions and the store are called.
    // The mutex is not recursive, and an action that called AddAutosaveItem while it was held
    // would deadlock.
    std::vector<CString> prefixes;
    {
        std::lock_guard<std::mutex> hold(s_AutosaveMutex);
        prefixes = s_AutosavePrefixes;
    }
    if (prefixes.empty())
        return;
    std::unique_ptr<IActionValues> values = store->CreateValues();
    if (!values)
        return;
    for (const NamedAction& entry : list->GetEntries()) {
        const std::string_view name(entry.name.data(), entry.name.size());
        // Asks whether at least one prefix matches, so an entry under two overlapping prefixes,
        // such as "Core" and "Core/Renderer", is still written once.
        const bool marked = std::any_of(prefixes.begin(), prefixes.end(), [name](const CString& prefix) {
            return DebugMenuStartsWith(name, std::string_view(prefix.data(), prefix.size()));
        });
        if (marked && !list->IsSerializationDisabled(entry.name.c_str()))
            entry.action->Serialize(*values, entry.name.c_str());
    }
    // Reached even when no entry matched, in which case the store is handed values to which
    // nothing was added.
    store->Save(*values);
}

// Built on first use, so it can be filled from static initialisers elsewhere. The reference is to
// the live list and no lock guards it.
std::vector<CString>& DebugMenu::GetWhitelistItems()
{
    static std::vector<CString> s_Whitelist;
    return s_Whitelist;
}

bool DebugMenu::IsWhitelisted(const CString& path)
{
    const std::vector<CString>& whitelist = GetWhitelistItems();
    if (whitelist.empty())
        return true;
    const std::string_view text(path.data(), path.size());
    for (const CString& item : whitelist) {
        const std::string_view prefix(item.data(), item.size());
        // With "Core/Renderer" listed, "Core/Renderer/Size" passes the first test and the folder
        // "Core" the second, without which the menu could not be walked down to the item.
        // "Core/Audio" fails both. An empty path passes, being a prefix of every item.
        if (DebugMenuStartsWith(text, prefix) || DebugMenuStartsWith(prefix, text))
            return true;
    }
    return false;
}

void DebugMenu::LogFolders()
{
    ActionList& list = ActionList::GetActionList();
    // Held over the whole listing and released by hand at the end, so a return added in between
    // must unlock first.
    list.Lock();
    // Copies: the next listing refills the registry's result.
    const std::vector<NamedAction> top = list.GetActions("");
    for (const NamedAction& folder : top) {
        // An entry that can be acted on is a line of its own, not a folder; one without an action
        // counts as a folder.
        if (folder.action && folder.action->Actionable())
            continue;
        CString line = "Debug menu: " + folder.name + ":";
        // A space before the first child and a comma before the others gives "Debug menu: Core:
        // Audio, Renderer:" its shape without the last colon; a folder with no children ends at
        // its own colon.
        const char* separator = " ";
        for (const NamedAction& child : list.GetActions(folder.name)) {
            line += separator + child.name;
            separator = ", ";
        }
        log::info.GetStream() << line.c_str() << "\n";
    }
    list.Unlock();
}

void DebugMenu::SetActivationRegion(const Region& region)
{
    std::lock_guard<std::mutex> hold(s_RegionMutex);
    s_ActivationRegion = region;
}

DebugMenu::Region DebugMenu::GetActivationRegion()
{
    std::lock_guard<std::mutex> hold(s_RegionMutex);
    return s_ActivationRegion;
}

// Only one open request is kept: a second one made before the first is taken replaces its path.
void DebugMenu::RequestOpen(const CString& path)
{
    std::lock_guard<std::mutex> hold(s_RequestMutex);
    s_OpenRequested = true;
    s_OpenPath = path;
}

void DebugMenu::RequestChoose(const CString& path)
{
    std::lock_guard<std::mutex> hold(s_RequestMutex);
    s_ChooseRequests.push_back(path);
}

// Testing and clearing under one lock means a request is handed out once. `path` is left untouched
// when the result is false.
bool DebugMenu::TakeOpenRequest(CString& path)
{
    std::lock_guard<std::mutex> hold(s_RequestMutex);
    if (!s_OpenRequested)
        return false;
    s_OpenRequested = false;
    path = s_OpenPath;
    return true;
}

// Leaves the request in the queue, so one whose entry is not registered yet can be tried again
// later. The caller removes it with PopChooseRequest once it is carried out, and until then it
// holds back those behind it.
bool DebugMenu::PeekChooseRequest(CString& path)
{
    std::lock_guard<std::mutex> hold(s_RequestMutex);
    if (s_ChooseRequests.empty())
        return false;
    path = s_ChooseRequests.front();
    return true;
}

void DebugMenu::PopChooseRequest()
{
    std::lock_guard<std::mutex> hold(s_RequestMutex);
    // Popping an empty queue does nothing. Removing from the front keeps the others in the order
    // they were made.
    if (!s_ChooseRequests.empty())
        s_ChooseRequests.erase(s_ChooseRequests.begin());
}

void DebugMenu::SetDebugMenuLayer(DebugMenuLayer* layer)
{
    s_Layer.store(layer);
}

DebugMenuLayer* DebugMenu::GetDebugMenuLayer()
{
    return s_Layer.load();
}

// Clears whichever layer is registered. A layer that is going away must first check that
// GetDebugMenuLayer still returns itself, or it would drop a newer one.
void DebugMenu::ReleaseDebugMenuLayer()
{
    s_Layer.store(nullptr);
}

} // namespace debug
} // namespace qf
