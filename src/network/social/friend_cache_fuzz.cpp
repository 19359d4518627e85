// Any bytes as a saved friend cache and a run of deliveries, cloud requests
// and look-up answers: the bytes give the saved elements (fields present or
// not, of the right type or not), then steps, each look-up answer read by
// the sub-request itself from the bytes. The cache must load, the list hold
// each friend once, and what the cache saved must load again as the ids it
// knows, never a crash, leak or hang.
#include "network/live/LiveOnlineManager.h"
#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/social/FriendsHelper.h"
#include "qf/serialization/Database.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Named, not anonymous: the corpus replay builds every target's source into
// one program.
namespace qf::app::friend_cache_fuzz {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_Offset >= m_Size; }
    uint8_t Byte() { return AtEnd() ? 0 : m_Data[m_Offset++]; }
    std::vector<uint8_t> Bytes(size_t count)
    {
        std::vector<uint8_t> out;
        while (count-- > 0 && !AtEnd())
            out.push_back(Byte());
        return out;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
};

class StandingAction final : public OnlineAction {
public:
    StandingAction() : OnlineAction(OnlineAction_Type_UpdateLeaderboard, OnlineAction_LoginType_Any) {}
    void Run() override {}
    void Retry() override {}
};

const serialization::FieldType kObjects(serialization::TYPE_OBJECT, 0);

// Small id ranges so that deliveries, the saved form and answers meet.
String PlayerId(uint8_t value)
{
    return String(L"G:") + wchar_t(L'a' + value % 8);
}

void WriteSavedForm(Reader& in, serialization::Object cache)
{
    const uint8_t shape = in.Byte();
    if (shape & 0x80) {
        // Not arrays of objects at all.
        cache.Set<int32_t>("facebook_ids", shape);
        cache.GetOrCreateArray("gamecenter_ids", serialization::FieldType(serialization::TYPE_INT32, 0), shape % 4);
        return;
    }
    serialization::Array facebook = cache.GetOrCreateArray("facebook_ids", kObjects, 0);
    serialization::Array gameCenter = cache.GetOrCreateArray("gamecenter_ids", kObjects, 0);
    for (int i = 0, count = shape % 12; i < count; ++i) {
        const uint8_t flags = in.Byte();
        serialization::Array& array = (flags & 1) ? gameCenter : facebook;
        array.Resize(array.Size() + 1);
        serialization::Object element = array.GetOrCreateObject(array.Size() - 1);
        const uint8_t id = in.Byte();
        if (flags & 2)
            element.Set<int32_t>("qtlcc_id", int8_t(in.Byte()));
        if (flags & 4) {
            if (flags & 1)
                element.Set<String>("player_id", PlayerId(id));
            else
                element.Set<int64_t>("fb_id", id % 16);
        }
        if (flags & 8) // a field of the wrong type
            element.Set<CString>((flags & 1) ? "player_id" : "fb_id", CString("x"));
    }
}

template <class Request>
void AnswerFrom(Reader& in, Request* request)
{
    if (!request)
        return;
    const uint8_t result = in.Byte();
    if (result % 5 == 0) {
        const std::vector<uint8_t> bytes = in.Bytes(in.Byte() % 64);
        nimbox::NB_BinaryBlob_Class blob(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
        request->SetRequestResult(request->SetNimboxResponse(blob) ? nimbox::RequestResult_Success
                                                                  : nimbox::RequestResult_Failure);
    } else {
        request->SetRequestResult(result % 7);
    }
    request->InvokeCallback();
}

int Finish(LiveOnlineManager& manager, const Ref<OnlineAction>& action)
{
    if (manager.GetAction())
        manager.CancelAndInvokeCallback(action.get());
    return 0;
}

int Run(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    serialization::Database database;
    serialization::Object cacheObject = database.GetRoot().GetOrCreateObject("online_friend_cache");
    WriteSavedForm(in, cacheObject);
    Ref<OnlineFriendCache> cache(new OnlineFriendCache(cacheObject));

    LiveOnlineManager manager;
    Ref<OnlineAction> action(new StandingAction());
    manager.RunAction(action, {}, OnlineAction_Background);
    FriendsHelper helper([&cache] { return cache; });
    std::vector<std::unique_ptr<nimbox::NimboxRequestBuilder>> requests;

    for (int step = 0; step < 64 && !in.AtEnd(); ++step) {
        const uint8_t op = in.Byte();
        switch (op % 8) {
        case 0: {
            std::vector<Ref<facebook::FacebookUser>> users;
            for (int i = 0, count = in.Byte() % 8; i < count; ++i) {
                const uint8_t id = in.Byte();
                Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
                user->m_Id = id % 16;
                user->m_Installed = (id & 0x80) != 0;
                users.push_back(user);
            }
            helper.AddFriends(users);
            break;
        }
        case 1: {
            std::vector<Ref<gamecenter::Player>> players;
            for (int i = 0, count = in.Byte() % 8; i < count; ++i)
                players.push_back(Ref<gamecenter::Player>(new gamecenter::Player(PlayerId(in.Byte()), String())));
            helper.AddFriends(players);
            break;
        }
        case 2:
            requests.push_back(std::make_unique<nimbox::NimboxRequestBuilder>());
            helper.SetFriendsForRequest(action.get(), *requests.back());
            break;
        case 3:
        case 4:
            if (!requests.empty()) {
                const size_t which = in.Byte() % requests.size();
                for (const Ref<nimbox::SubRequestBase>& sub : requests[which]->GetBulkRequest()->GetSubRequests()) {
                    if (op % 8 == 3)
                        AnswerFrom(in, dynamic_cast<nimbox::LookUpFriendsByFacebookIdRequest*>(sub.get()));
                    else
                        AnswerFrom(in, dynamic_cast<nimbox::LookUpFriendsByGameCenterIdRequest*>(sub.get()));
                }
            }
            break;
        case 5:
            helper.DeleteFacebookFriends();
            break;
        case 6:
            (in.Byte() & 1) ? helper.DeleteGameCenterFriends() : helper.ClearAll();
            break;
        case 7:
            // A halted action runs again, as after the player's retry.
            if (action->GetState() != OnlineAction_State_Running) {
                manager.CancelAndInvokeCallback(action.get());
                action = Ref<OnlineAction>(new StandingAction());
                manager.RunAction(action, {}, OnlineAction_Background);
            }
            helper.FinaliseList();
            break;
        }
    }

    std::set<const OnlineFriend*> listed;
    for (const Ref<OnlineFriend>& onlineFriend : helper.GetFriendList())
        if (!listed.insert(onlineFriend.get()).second)
            __builtin_trap();

    // What was saved names each id's member as the live cache does (where
    // the saved form can hold ids at all).
    const serialization::Array saved = cacheObject.GetArray("facebook_ids");
    if (saved.GetObjectIndex() == -1 || saved.GetElementType().m_Type != serialization::TYPE_OBJECT)
        return Finish(manager, action);
    OnlineFriendCache reloaded(cacheObject);
    cache->ForEach([&reloaded, &cache](OnlineFriend& onlineFriend, int32_t) {
        if (const Ref<facebook::FacebookUser>& user = onlineFriend.GetFBUser()) {
            const Ref<OnlineFriend> live = cache->LookupFriendByFacebookId(user->m_Id);
            const Ref<OnlineFriend> saved = reloaded.LookupFriendByFacebookId(user->m_Id);
            if (live && (!saved || saved->GetQtlccId() != live->GetQtlccId()))
                __builtin_trap();
        }
    });
    return Finish(manager, action);
}

} // namespace qf::app::friend_cache_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return qf::app::friend_cache_fuzz::Run(data, size);
}
