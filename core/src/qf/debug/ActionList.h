// The registry behind the developer menu: every entry as a named action (its
// full path and a shared IAction), folder lines made for every prefix of a
// path, listings of a folder's direct children through the menu's whitelist
// and the folder's sorter, and the saved values applied to an entry when it
// is registered. Created at launch and deleted at system shutdown; it sits
// in the core so that every layer of the engine can register with it.
#pragma once

#include "qf/String.h"
#include "qf/ThreadLock.h"
#include "qf/debug/IAction.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qf {
namespace debug {

class IActionValues;

struct NamedAction {
    // The full path in the registry; in a listing, the name inside the folder.
    CString name;
    std::shared_ptr<IAction> action;
};

using MenuSorter = std::function<void(std::vector<NamedAction>&)>;

// Orders a listing by name and/or with folders (entries that are not
// actionable) before actions; the order is otherwise kept.
struct BasicMenuSorter {
    bool m_SortByName;
    bool m_FoldersBeforeActions;
    void operator()(std::vector<NamedAction>& actions) const;
};

namespace sorters {
extern const BasicMenuSorter SortByNameWithFoldersBeforeActions;
extern const BasicMenuSorter SortByName;
extern const BasicMenuSorter SortFoldersBeforeActions;
extern const BasicMenuSorter Unsorted;
} // namespace sorters

class ActionList {
public:
    struct SorterEntry {
        MenuSorter sorter;
        // The sorter also applies to every folder below its own.
        bool recursive = false;
    };

    // Creates the singleton unless it exists.
    static void Init();
    // Deletes the singleton and its entries; nothing when it does not exist.
    static void Shutdown();
    // The singleton, or null when none exists (before Init, after Shutdown).
    static ActionList* Get();
    // The singleton, created here when none exists yet, so that a
    // registration made before launch still has a registry to go to (Init
    // then keeps it; the next Shutdown deletes it). Never null.
    static ActionList& GetActionList();

    // The registry's own lock: callers hold it to keep a listing and its
    // actions stable while they use them.
    void Lock() { m_Lock.Lock(); }
    void Unlock() { m_Lock.Unlock(); }

    // Registers `action` at `path`, replacing what is at the path and below
    // it, making the missing folders and applying the saved values of every
    // loaded prefix of the path. A null action is ignored.
    void Add(const CString& path, std::shared_ptr<IAction> action);
    // Removes the entry at `path` and everything below it; a path ending in
    // "/" removes what is below that folder only. Folders left empty stay.
    void Remove(const CString& path);
    // The direct children of `folder` ("" for the top level) that the
    // whitelist passes, named inside the folder and sorted by the folder's
    // sorter. The result stays valid until the next call.
    const std::vector<NamedAction>& GetActions(const CString& folder);
    // The sorter of `folder`, or of the nearest folder above with a
    // recursive one; empty when none applies.
    MenuSorter GetSorter(const CString& folder) const;
    void SetSorter(const CString& folder, MenuSorter sorter, bool recursive);

    // Marks the values of `path` and below as never saved. Null is ignored.
    void DisableSerialization(const char* path);
    // Whether `path` lies at or below a path marked so.
    bool IsSerializationDisabled(const char* path) const;
    // Saved values applied to the entries registered under `prefix` from now on.
    void AddLoadedValues(const CString& prefix, std::shared_ptr<const IActionValues> values);

    // Set at creation and by every Add and Remove; the menu screen clears it.
    bool GetChanged() const { return m_Changed.load(); }
    void ClearChanged() { m_Changed.store(false); }

    // Every entry in registration order (a copy).
    std::vector<NamedAction> GetEntries() const;
    size_t GetActionCount() const;
    // The action of the `index`-th entry, or null past the end.
    IAction* GetAction(size_t index) const;

    // The steps of Add. SplitPath: false, with `leaf` the whole path and
    // `parent` unchanged, when the path has no "/".
    static bool SplitPath(const CString& path, CString& leaf, CString& parent);
    void EnsureBranchExists(const CString& path);
    void AddAction(const NamedAction& entry);

private:
    ActionList();

    // Room for this many entries before the vector grows.
    static constexpr size_t kReservedEntries = 64;

    // Whether an entry other than `path` itself lies below it as Remove
    // matches it, and whether a name begins with `prefix`: both found in the
    // index of names rather than by walking the entries.
    bool HasEntryBelow(const CString& path) const;
    bool HasEntryWithPrefix(const CString& prefix) const;

    std::vector<NamedAction> m_Entries;
    // Every entry's name with the count of entries of that name, in name
    // order: a menu registers hundreds of entries one by one, and each
    // registration asks whether its path and its folders are there.
    std::map<CString, size_t> m_EntryNames;
    // HasEntryBelow's "path/" (under m_ChangeLock), kept so that a
    // registration allocates none for it.
    mutable CString m_PrefixScratch;
    std::vector<CString> m_Unserialized;
    std::map<CString, std::shared_ptr<const IActionValues>> m_LoadedValues;
    std::vector<NamedAction> m_Result;
    std::atomic<bool> m_Changed{ true };
    std::map<CString, SorterEntry> m_Sorters;
    ThreadLock m_Lock;
    // Held by Add, Remove and listings, innermost of the menu's locks: the
    // registry changes and is listed from any thread that registers.
    mutable ThreadLock m_ChangeLock;
};

} // namespace debug
} // namespace qf
