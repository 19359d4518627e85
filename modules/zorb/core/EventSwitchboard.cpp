// Owners and callbacks are keyed by number, and the owners of the
// controller's own ids sit in a table: the switchboard is on the path of
// every event the SDK raises.
#include "zorb/core/EventSwitchboard.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ErrorMessageLog.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbEvents.h"

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorb {

namespace {

// The owners of request ids. The controller hands out ids below 10,000, so
// those sit in a table by id; any other id a caller passes goes to a map.
class RequestOwners {
public:
    std::optional<int> Find(int requestId) const
    {
        if (IsDirect(requestId)) {
            if (static_cast<size_t>(requestId) >= m_Direct.size())
                return std::nullopt;
            const int owner = m_Direct[static_cast<size_t>(requestId)];
            return owner == kNone ? std::nullopt : std::optional<int>(owner);
        }
        auto found = m_Others.find(requestId);
        return found == m_Others.end() ? std::nullopt : std::optional<int>(found->second);
    }
    void Set(int requestId, int owner)
    {
        if (IsDirect(requestId) && owner != kNone) {
            if (static_cast<size_t>(requestId) >= m_Direct.size())
                m_Direct.resize(static_cast<size_t>(requestId) + 1, kNone);
            m_Direct[static_cast<size_t>(requestId)] = owner;
        } else {
            Erase(requestId);
            m_Others[requestId] = owner;
        }
    }
    void Erase(int requestId)
    {
        if (IsDirect(requestId)) {
            if (static_cast<size_t>(requestId) < m_Direct.size())
                m_Direct[static_cast<size_t>(requestId)] = kNone;
        }
        if (!m_Others.empty())
            m_Others.erase(requestId);
    }
    // As Find, and the entry then forgotten unless `keep`: one look-up on
    // the path every event takes. `fallback` when the id has no owner.
    int Take(int requestId, bool keep, int fallback)
    {
        if (IsDirect(requestId)) {
            if (static_cast<size_t>(requestId) >= m_Direct.size())
                return fallback;
            int& direct = m_Direct[static_cast<size_t>(requestId)];
            const int owner = direct;
            if (owner == kNone)
                return fallback;
            if (!keep) {
                direct = kNone;
                if (!m_Others.empty())
                    m_Others.erase(requestId);
            }
            return owner;
        }
        auto found = m_Others.find(requestId);
        if (found == m_Others.end())
            return fallback;
        const int owner = found->second;
        if (!keep)
            m_Others.erase(found);
        return owner;
    }
    void Clear()
    {
        m_Direct.clear();
        m_Others.clear();
    }

private:
    static constexpr int kDirectIds = 16384;
    static constexpr int kNone = std::numeric_limits<int>::min();
    static bool IsDirect(int requestId) { return requestId >= 0 && requestId < kDirectIds; }

    std::vector<int> m_Direct;
    std::unordered_map<int, int> m_Others;
};

struct Switchboard {
    using Callbacks = std::map<int, SBEventCallback>;
    RequestOwners m_RequestIdsOwnersList;
    // Ordered, so that an event to every owner goes the same way each time.
    Callbacks m_CallbacksOwnersList;
    // Callbacks running now (one may send an event itself), and the entries
    // replaced or removed meanwhile: kept whole until none runs, as the
    // callback that removed itself still runs from its entry.
    int m_Running = 0;
    std::vector<Callbacks::node_type> m_Retired;
    // The owners in use by number, pointing into their entries (which stay
    // where they are until removed), so that an event finds its callback
    // without a search.
    static constexpr int kNumberedOwners = 16;
    std::array<const SBEventCallback*, kNumberedOwners> m_Numbered {};
    // Every delivery drops the message logged for its request.
    ErrorMessageLog& m_Messages = ErrorMessageLog::getInstance();

    const SBEventCallback* Find(int owner) const
    {
        if (owner >= 0 && owner < kNumberedOwners)
            return m_Numbered[static_cast<size_t>(owner)];
        auto found = m_CallbacksOwnersList.find(owner);
        return found == m_CallbacksOwnersList.end() ? nullptr : &found->second;
    }
    void Add(int owner, SBEventCallback callback)
    {
        auto added = m_CallbacksOwnersList.emplace(owner, std::move(callback)).first;
        if (owner >= 0 && owner < kNumberedOwners)
            m_Numbered[static_cast<size_t>(owner)] = &added->second;
    }
    void Retire(Callbacks::iterator entry)
    {
        if (entry->first >= 0 && entry->first < kNumberedOwners)
            m_Numbered[static_cast<size_t>(entry->first)] = nullptr;
        if (m_Running > 0)
            m_Retired.push_back(m_CallbacksOwnersList.extract(entry));
        else
            m_CallbacksOwnersList.erase(entry);
    }
};

[[gnu::always_inline]] inline Switchboard& TheSwitchboard()
{
    static auto* s_Switchboard = new Switchboard;
    return *s_Switchboard;
}

bool IsBeginEvent(int event)
{
    switch (event) {
    case Event_RegisterTokenBegin:
    case Event_GetAvailableItemsBegin:
    case Event_DownloadItemBegin:
    case Event_PurchaseItemBegin:
    case Event_RestoreItemsBegin:
        return true;
    default:
        return false;
    }
}

[[gnu::always_inline]] inline void CallOwner(Switchboard& board, int owner, int event, int requestId,
                                            const Value& data)
{
    const SBEventCallback* callback = board.Find(owner);
    if (!callback)
        return;
    ++board.m_Running;
    (*callback)(event, requestId, data);
    if (--board.m_Running == 0 && !board.m_Retired.empty())
        board.m_Retired.clear();
}

} // namespace

void SBSetOwnerRequestId(int owner, int requestId)
{
    TheSwitchboard().m_RequestIdsOwnersList.Set(requestId, owner);
}

bool IsItSBRequest(int requestId)
{
    return TheSwitchboard().m_RequestIdsOwnersList.Find(requestId).has_value();
}

void SBRegisterHandler(SBEventCallback callback, int owner)
{
    SBUnRegisterHandler(owner);
    if (callback)
        TheSwitchboard().Add(owner, std::move(callback));
}

void SBUnRegisterHandler(int owner)
{
    Switchboard& board = TheSwitchboard();
    auto found = board.m_CallbacksOwnersList.find(owner);
    if (found != board.m_CallbacksOwnersList.end())
        board.Retire(found);
}

void RegisterHandler(SBEventCallback callback)
{
    SBRegisterHandler(std::move(callback), kSBOwnerGame);
}

void SBDispatchEvents(int event, int requestId, const Value& data)
{
    Switchboard& board = TheSwitchboard();
    const int owner = board.m_RequestIdsOwnersList.Take(requestId, IsBeginEvent(event), kSBOwnerGame);
    CallOwner(board, owner, event, requestId, data);
    board.m_Messages.removeMessage(requestId);
}

void SBSendGameEvent(int event, int requestId, const Value& data)
{
    if (IZorbEventSink* sink = GetZorbEventSink()) {
        sink->SendGameEvent(event, requestId, data);
        return;
    }
    Switchboard& board = TheSwitchboard();
    CallOwner(board, kSBOwnerGame, event, requestId, data);
    board.m_Messages.removeMessage(requestId);
}

void SBDispatchEventsToAll(int event, int requestId, const Value& data)
{
    if (IZorbEventSink* sink = GetZorbEventSink()) {
        sink->DispatchToAll(event, requestId, data);
        return;
    }
    // The owners listening now; one removed by an earlier one's callback
    // hears nothing.
    Switchboard& board = TheSwitchboard();
    std::vector<int> owners;
    for (const auto& entry : board.m_CallbacksOwnersList)
        owners.push_back(entry.first);
    for (int owner : owners)
        CallOwner(board, owner, event, requestId, data);
    board.m_Messages.removeMessage(requestId);
}

void SBCancelNetworkRequest(int requestId)
{
    CancelNetworkRequest(requestId);
    TheSwitchboard().m_RequestIdsOwnersList.Erase(requestId);
}

int SBPostEventsData(int owner)
{
    const int requestId = PostEventsData();
    SBSetOwnerRequestId(owner, requestId);
    return requestId;
}

void SBResetSwitchboard()
{
    Switchboard& board = TheSwitchboard();
    board.m_RequestIdsOwnersList.Clear();
    while (!board.m_CallbacksOwnersList.empty())
        board.Retire(board.m_CallbacksOwnersList.begin());
}

} // namespace zorb
