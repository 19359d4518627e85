// The debug action registry: its life as a singleton, its entries, folders,
// listings and sorters.
#include "qf/debug/ActionList.h"

#include "qf/Path.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/IActionValues.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

namespace qf {
namespace debug {

namespace {

// Constant-initialised, so registrations from static initialisers find it.
std::atomic<ActionList*> s_ActionList{ nullptr };
// Creation and deletion of the singleton take this lock. Plain reads of s_ActionList go without
// it.
std::mutex s_ActionListLifeMutex;

// The view owns nothing, so it may be used only while `text` is alive and unchanged.
std::string_view ActionListView(const CString& text)
{
    return std::string_view(text.data(), text.size());
}

// `name` is `path` itself or lies below it.
bool ActionListIsAtOrBelow(std::string_view name, std::string_view path)
{
    // A shared beginning is not enough. "Core/Renderer/A" begins with "Core/Render", but the
    // character after it is "e", so the last test below turns it down.
    if (name.size() < path.size() || name.substr(0, path.size()) != path)
        return false;
    // Equality is tested first, which keeps name[path.size()] inside the name. The last clause
    // serves paths that already end in "/": for "Core/" and "Core/A" the next character is "A",
    // yet the name lies below. An empty path matches only an empty name or one beginning with "/".
    return name.size() == path.size() || name[path.size()] == '/' || (!path.empty() && path.back() == '/');
}

} // namespace

namespace sorters {
const BasicMenuSorter SortByNameWithFoldersBeforeActions{ true, true };
const BasicMenuSorter SortByName{ true, false };
const BasicMenuSorter SortFoldersBeforeActions{ false, true };
const BasicMenuSorter Unsorted{ false, false };
} // namespace sorters

void BasicMenuSorter::operator()(std::vector<NamedAction>& actions) const
{
    const bool byName = m_SortByName;
    const bool foldersFirst = m_FoldersBeforeActions;
    // The sort has to be stable, because entries that compare equal must keep their registration
    // order. With both flags off nothing compares less, so the listing stays as it was.
    std::stable_sort(actions.begin(), actions.end(), [byName, foldersFirst](const NamedAction& a, const NamedAction& b) {
        if (foldersFirst) {
            // An entry without an action counts as an action here, not as a folder.
            const bool aFolder = a.action && !a.action->Actionable();
            const bool bFolder = b.action && !b.action->Actionable();
            if (aFolder != bFolder)
                return aFolder;
        }
        // Reached only when both entries are of the same kind or folders get no precedence, so
        // names decide within each group.
        return byName && a.name < b.name;
    });
}

ActionList::ActionList()
{
    m_Entries.reserve(kReservedEntries);
    m_Result.reserve(kReservedEntries);
}

void ActionList::Init()
{
    GetActionList();
}

void ActionList::Shutdown()
{
    std::lock_guard<std::mutex> lock(s_ActionListLifeMutex);
    // The pointer is cleared before the list is destroyed, so a later Get sees null instead of a
    // dying object. Pointers and references handed out earlier end here. Deleting null does
    // nothing, which makes a repeated Shutdown harmless.
    delete s_ActionList.exchange(nullptr);
}

ActionList* ActionList::Get()
{
    return s_ActionList.load();
}

ActionList& ActionList::GetActionList()
{
    // The usual case, an existing list, is answered without the mutex.
    if (ActionList* list = s_ActionList.load())
        return *list;
    std::lock_guard<std::mutex> lock(s_ActionListLifeMutex);
    // Checked again under the mutex: another thread may have created the list between the first
    // load and the lock, and a second one would lose its registrations.
    if (!s_ActionList.load())
        s_ActionList.store(new ActionList);
    return *s_ActionList.load();
}

bool ActionList::SplitPath(const CString& path, CString& leaf, CString& parent)
{
    // The last slash divides the path: "Core/" gives an empty leaf and the parent "Core", and
    // "/Rooted" gives an empty parent.
    const size_t slash = path.rfind('/');
    if (slash == CString::npos) {
        leaf = path;
        return false;
    }
    parent = path.substr(0, slash);
    leaf = path.substr(slash + 1);
    return true;
}

void ActionList::EnsureBranchExists(const CString& path)
{
    // Any entry of that name will do as the folder, even one that is an ordinary action. The walk
    // upwards can stop here because that entry's own folders were made when it was added.
    if (m_EntryNames.count(path))
        return;
    // AddAction calls back here for the folder's parent, so "Core/Renderer/Fog" makes
    // "Core/Renderer" and then "Core". The recursion ends at a name without a slash or one already
    // there.
    AddAction(NamedAction{ path, std::make_shared<NodeAction>() });
}

// Appends without looking for an entry of the same name, and takes no lock itself; Add does both
// beforehand.
void ActionList::AddAction(const NamedAction& entry)
{
    m_Entries.push_back(entry);
    // The count must change together with m_Entries, since Remove and EnsureBranchExists trust the
    // index instead of walking the entries.
    ++m_EntryNames[entry.name];
    CString leaf;
    CString parent;
    if (SplitPath(entry.name, leaf, parent))
        EnsureBranchExists(parent);
}

void ActionList::Add(const CString& path, std::shared_ptr<IAction> action)
{
    if (!action)
        return;
    // Remove takes the same lock again inside this scope, so it has to be one that its owner can
    // re-enter. Holding it throughout means no listing sees the path between removal and
    // replacement.
    ScopedThreadLock hold(m_ChangeLock);
    Remove(path);
    AddAction(NamedAction{ path, action });
    const std::string_view name = ActionListView(path);
    // The prefix test is on characters, not on folders: "" fits every path, and "Core" would fit
    // "Cores/X" too. Prefixes come in key order, so a longer one is applied after the shorter one
    // it extends. The key handed over is the full path.
    for (const auto& [prefix, values] : m_LoadedValues) {
        if (values && name.substr(0, prefix.size()) == ActionListView(prefix))
            action->Deserialize(*values, path.c_str());
    }
    // Set again although Remove has set it: the menu can clear the flag without this lock, before
    // the new entry is in.
    m_Changed.store(true);
}

void ActionList::Remove(const CString& path)
{
    ScopedThreadLock hold(m_ChangeLock);
    // A registration first removes its own path, which is nearly always new:
    // the index answers that without a walk over every entry.
    const auto exact = m_EntryNames.find(path);
    if (exact != m_EntryNames.end() && exact->second == 1 && !HasEntryBelow(path)) {
        // One entry of that name and nothing below it, as when a menu takes
        // its entries away one by one: a comparison of names finds it.
        const auto entry = std::find_if(m_Entries.begin(), m_Entries.end(),
                                        [&path](const NamedAction& named) { return named.name == path; });
        if (entry != m_Entries.end())
            m_Entries.erase(entry);
        m_EntryNames.erase(exact);
    } else if (exact != m_EntryNames.end() || HasEntryBelow(path)) {
        const std::string_view removed = ActionListView(path);
        // The predicate also lowers the name's count, once for each entry dropped, so names with
        // several entries leave the index only with the last of them. The remaining entries keep
        // their order.
        m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                       [this, removed](const NamedAction& entry) {
                                           if (!ActionListIsAtOrBelow(ActionListView(entry.name), removed))
                                               return false;
                                           const auto name = m_EntryNames.find(entry.name);
                                           if (name != m_EntryNames.end() && --name->second == 0)
                                               m_EntryNames.erase(name);
                                           return true;
                                       }),
                        m_Entries.end());
    }
    // Set even when nothing matched.
    m_Changed.store(true);
}

bool ActionList::HasEntryWithPrefix(const CString& prefix) const
{
    // The names that start with `prefix` follow it directly in name order.
    const auto first = m_EntryNames.lower_bound(prefix);
    // If the first name not less than `prefix` does not begin with it, no name does.
    return first != m_EntryNames.end() && first->first.compare(0, prefix.size(), prefix) == 0;
}

bool ActionList::HasEntryBelow(const CString& path) const
{
    // The cases of ActionListIsAtOrBelow besides the path itself: a name
    // below it after a "/", and for a path that ends in "/" any longer name
    // it begins.
    m_PrefixScratch.assign(path.data(), path.size());
    // Looking only at the name after `path` would miss children: "Core/Zeb (1)" sorts between
    // "Core/Zeb" and "Core/Zeb/x", because a space comes before "/".
    m_PrefixScratch += '/';
    if (HasEntryWithPrefix(m_PrefixScratch))
        return true;
    if (path.empty() || path.back() != '/')
        return false;
    // For "Core/" the search above looked for "Core//". This one steps past the path itself and
    // checks whether the next name, such as "Core/A", begins with it.
    const auto first = m_EntryNames.upper_bound(path);
    return first != m_EntryNames.end() && first->first.compare(0, path.size(), path) == 0;
}

const std::vector<NamedAction>& ActionList::GetActions(const CString& folder)
{
    ScopedThreadLock hold(m_ChangeLock);
    m_Result.clear();
    const std::string_view parent = ActionListView(folder);
    for (const NamedAction& entry : m_Entries) {
        const std::string_view name = ActionListView(entry.name);
        const size_t slash = name.rfind('/');
        if (parent.empty()) {
            if (slash == std::string_view::npos && DebugMenu::IsWhitelisted(entry.name))
                m_Result.push_back(entry);
            continue;
        }
        // A direct child has its last slash exactly where the parent ends. For "Core" that is
        // position 4; "Core/Renderer/Fog" has it at 13 and is left out. The whitelist is asked
        // about the full path, not the shortened name.
        if (slash != parent.size() || name.substr(0, parent.size()) != parent || !DebugMenu::IsWhitelisted(entry.name))
            continue;
        m_Result.push_back(NamedAction{ entry.name.substr(slash + 1), entry.action });
    }
    // The sorter sees names inside the folder, and it runs while m_ChangeLock is held.
    if (const MenuSorter sorter = GetSorter(folder))
        sorter(m_Result);
    return m_Result;
}

MenuSorter ActionList::GetSorter(const CString& folder) const
{
    CString path = folder;
    for (;;) {
        const auto found = m_Sorters.find(path);
        // The folder's own sorter counts whether recursive or not; one found higher up must be
        // recursive, otherwise the walk goes on past it.
        if (found != m_Sorters.end() && (path == folder || found->second.recursive))
            return found->second.sorter;
        if (path.empty())
            return MenuSorter();
        const CString parent = Path::Parent(path);
        // "/" is its own parent: stop there rather than walk for ever.
        if (parent == path)
            return MenuSorter();
        path = parent;
    }
}

void ActionList::SetSorter(const CString& folder, MenuSorter sorter, bool recursive)
{
    ScopedThreadLock hold(m_ChangeLock);
    m_Sorters[folder] = SorterEntry{ std::move(sorter), recursive };
}

void ActionList::DisableSerialization(const char* path)
{
    if (!path)
        return;
    ScopedThreadLock hold(m_ChangeLock);
    if (std::find(m_Unserialized.begin(), m_Unserialized.end(), path) == m_Unserialized.end())
        m_Unserialized.emplace_back(path);
}

bool ActionList::IsSerializationDisabled(const char* path) const
{
    if (!path)
        return false;
    ScopedThreadLock hold(m_ChangeLock);
    for (const CString& excluded : m_Unserialized) {
        if (ActionListIsAtOrBelow(path, ActionListView(excluded)))
            return true;
    }
    return false;
}

void ActionList::AddLoadedValues(const CString& prefix, std::shared_ptr<const IActionValues> values)
{
    ScopedThreadLock hold(m_ChangeLock);
    // A second call with the same prefix replaces the earlier values. Entries already registered
    // are not revisited.
    m_LoadedValues[prefix] = std::move(values);
}

std::vector<NamedAction> ActionList::GetEntries() const
{
    ScopedThreadLock hold(m_ChangeLock);
    return m_Entries;
}

size_t ActionList::GetActionCount() const
{
    ScopedThreadLock hold(m_ChangeLock);
    return m_Entries.size();
}

IAction* ActionList::GetAction(size_t index) const
{
    ScopedThreadLock hold(m_ChangeLock);
    // The raw pointer shares no ownership: it lasts only while the entry, or another holder of the
    // action, keeps it alive.
    return index < m_Entries.size() ? m_Entries[index].action.get() : nullptr;
}

} // namespace debug
} // namespace qf
