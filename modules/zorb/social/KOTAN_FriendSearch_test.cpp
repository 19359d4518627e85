// The Friends screen's search: what each source asks the SDK, how the
// address book's people become the result, how answers split and sort,
// and that every search answers its screen.
#include "zorb/social/KOTAN_DataManager.h"

#include "DataManagerHarness.h"

#include "platform/linux/AddressBook.h"
#include "qf/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using zorb::KOTAN_DataManager;
using zorb::Value;
using zt::Json;

// Names both the recorded call and the key its result sits under in the posted user info, so Rows
// and the direct lookups below use the same text.
constexpr const char* kSearch = "fetchSearchFriendsResult:parameters:";

// The address book the game runs with.
std::vector<zorb::KOTAN_AddressBookPerson> ShippedAddressBook()
{
    // ZT_ADDRESS_BOOK_FILE has to be defined by the build. Binary mode hands the file's bytes to
    // the parser unchanged, and a file that cannot be opened ends up as an empty text, not an
    // error here.
    std::ifstream in(ZT_ADDRESS_BOOK_FILE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return zorb::KOTAN_DataSdk::AddressBookPeopleOf(qf::AddressBook::ParsePeople(text.str()));
}

// One list of a posted search result as "name/status/e-mail/phone" rows.
std::vector<std::string> Rows(const Value& info, const char* list)
{
    std::vector<std::string> rows;
    const Value* result = info.Find(kSearch);
    const Value* entries = result ? result->Find(list) : nullptr;
    // A missing list gives one marker row while an empty list gives no rows, so a test expecting
    // an empty list still fails when the list was never posted.
    if (!entries)
        return {"<no list>"};
    // Each entry must carry mFriendStatus, because the pointer Find returns is used directly. In
    // the cases below, people who were not found have status 1, an is_friend of 2 gives 3, the
    // current user gives 4, and other people who were found give 0.
    for (const Value& entry : entries->Elements())
        rows.push_back(entry.TextOf("mDisplayName") + "/" + std::to_string(entry.Find("mFriendStatus")->AsInt()) +
                       "/" + entry.TextOf("mEmail") + "/" + entry.TextOf("mMobileNo"));
    return rows;
}

// An empty password leaves its key out altogether, so callers can tell "no password" from one that
// was given.
Value Params(const std::string& username, const std::string& password = "")
{
    Value params = Value::MakeDictionary();
    params.SetText("username", username);
    if (!password.empty())
        params.SetText("password", password);
    return params;
}

// Signing out first keeps the friend list and invitation requests away, so the search is the only
// recorded call and its request, if there is one, is sent[0].
TEST(FriendSearch, EachSourceSendsItsRequestWithItsErrorEvent)
{
    struct Row {
        int source;
        const char* username;
        bool fbLoggedIn;
        const char* function; // null: nothing is sent
        const char* arguments;
        int errorEvent;
    };
    // For source 1 the username picks the request: an @ anywhere sends an e-mail lookup, so even
    // "zeb@" goes out as a one-address list with error event 239, while "zebfan" goes out as a
    // name search with 201. Source 2 depends on the Facebook login. Source 7 stands for a number
    // that has no request.
    const Row rows[] = {
        {1, "zebfan", false, "SBSearchUser", R"({"username": "zebfan", "page": 1})", 201},
        {1, "ada@example.org", false, "SBSearchUsersByEmail", R"({"emails": ["ada@example.org"]})", 239},
        {1, "zeb@", false, "SBSearchUsersByEmail", R"({"emails": ["zeb@"]})", 239},
        {2, "", true, "SBGetFacebookFriends", "{}", 80},
        {2, "", false, "SBFBLogin", "{}", 69},
        {3, "me@mail.example", false, "SBGetGoogleContacts",
         R"({"username": "me@mail.example", "password": "secret"})", 241},
        {7, "", false, nullptr, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.source) + " " + row.username);
        zt::DataManagerHarness h;
        h.sdk.loggedIn = false;
        h.sdk.fbLoggedIn = row.fbLoggedIn;
        // Every row passes the same password, but the expected arguments show it only for source
        // 3, so this also checks that the other requests do not carry it.
        h.manager().fetchSearchFriendsResult(row.source, Params(row.username, "secret"));
        ASSERT_EQ(h.manager().calls().size(), 1u);
        EXPECT_EQ(h.manager().calls()[0].mFunctionName, kSearch);
        EXPECT_EQ(h.manager().calls()[0].mNotificationName, "DM_FRIENDS_SEARCH_RETRIEVED");
        // A source without a request still records its call, as checked above. There is no sent[0]
        // to inspect, so the row ends here.
        if (!row.function) {
            EXPECT_TRUE(h.sdk.sent.empty());
            continue;
        }
        ASSERT_EQ(h.sdk.Functions(), std::vector<std::string>{row.function});
        EXPECT_EQ(h.sdk.sent[0].arguments, Json(row.arguments));
        EXPECT_EQ(h.manager().errorEventOf(h.sdk.sent[0].requestId), row.errorEvent);
    }
}

// Unlike the other tests, this one leaves loggedIn at the harness's setting, and the extra
// requests follow from that. The three calls form one batch, so the screen hears once, after the
// last answer.
TEST(FriendSearch, ASignedInSearchAlsoBringsTheFriendListAndSentInvitations)
{
    zt::DataManagerHarness h;
    h.manager().fetchSearchFriendsResult(1, Params("zebfan"));
    EXPECT_EQ(h.sdk.Functions(),
              (std::vector<std::string>{"SBGetFriendList", "SBGetPendingSentInvites", "SBSearchUser"}));
    EXPECT_EQ(h.sdk.sent[0].arguments, Json(R"({"forceRefresh": true})"));
    EXPECT_EQ(h.manager().errorEventOf(h.sdk.IdOf("SBGetFriendList")), 103);
    EXPECT_EQ(h.manager().errorEventOf(h.sdk.IdOf("SBGetPendingSentInvites")), 175);
    // All three calls must share batch 0. If one had a batch of its own, its answer could be
    // posted separately and the screen would get a partial result.
    ASSERT_EQ(h.manager().calls().size(), 3u);
    for (const zorb::KOTAN_DataCall& call : h.manager().calls())
        EXPECT_EQ(call.mBatchId, 0) << call.mFunctionName;

    // The answers come in a different order from the requests, with the friend list last. Two of
    // three answers must post nothing, which shows that the batch waits for all its calls and not
    // for the search alone.
    h.Answer(200, h.sdk.IdOf("SBSearchUser"), Json(R"({"userInfo": []})"));
    h.Answer(174, h.sdk.IdOf("SBGetPendingSentInvites"), Json(R"({"invitations": []})"));
    EXPECT_TRUE(h.posted.empty());
    h.Answer(104, h.sdk.IdOf("SBGetFriendList"), Json(R"({"friendsList": []})"));
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_FRIENDS_SEARCH_RETRIEVED"});
    const Value& info = h.posted[0].userInfo;
    // The one notification holds an entry per call, each under its function name, so a missing or
    // additional entry shows up in the size.
    EXPECT_EQ(info.Size(), 3u);
    for (const char* key : {kSearch, "fetchMyFriends", "fetchSentInvites"})
        EXPECT_NE(info.Find(key), nullptr) << key;
}

TEST(FriendSearch, TheAddressBookIsLookedUpByEmailAndSplitByWhoIsFound)
{
    zt::DataManagerHarness h;
    h.sdk.loggedIn = false;
    h.sdk.addressBook = ShippedAddressBook();
    h.manager().fetchSearchFriendsResult(0, Value::MakeDictionary());

    // The person without an e-mail address or phone number is left out; the
    // one with both is keyed by the address; the one named only by a last
    // name shows it after a space.
    ASSERT_TRUE(h.manager().contactsList());
    std::vector<std::string> keys;
    for (const auto& [key, entry] : h.manager().contactsList()->Entries())
        keys.push_back(key + "=" + entry.TextOf("mDisplayName") + "/" + entry.TextOf("mMobileNo"));
    EXPECT_EQ(keys, (std::vector<std::string>{"+15550104=Cy Fenn/+15550104", "ada@example.org=Ada Quill/",
                                              "bo@example.org=Bo Marsh/", "stone@example.org= Stone/"}));
    ASSERT_EQ(h.sdk.Functions(), std::vector<std::string>{"SBSearchUsersByEmail"});
    EXPECT_EQ(h.sdk.sent[0].arguments,
              Json(R"({"emails": ["stone@example.org", "ada@example.org", "bo@example.org"]})"));
    EXPECT_TRUE(h.posted.empty());

    // Makes user 9 the current user before the answer arrives. The entry with that id then gets
    // status 4, even though its is_friend of 1 would otherwise give 0.
    h.sdk.currentUser = zorb::SocialUser();
    h.sdk.currentUser->nodusId = "9";
    // The answer covers three cases: a contact who was found, the current user, and an address
    // that belongs to no contact. The last one must appear in neither list. Bo is missing from the
    // answer and so counts as not found.
    h.Answer(238, h.sdk.IdOf("SBSearchUsersByEmail"), Json(R"({"registeredUsersData": [
        {"nodusId": "5", "vnmobileUserId": "50", "email": "ada@example.org", "displayname": "ada.q", "is_friend": 2},
        {"nodusId": "9", "vnmobileUserId": "90", "email": "stone@example.org", "displayname": "Me", "is_friend": 1},
        {"nodusId": "6", "email": "nobody@example.org", "displayname": "Not a contact", "is_friend": 1}]})"));
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_FRIENDS_SEARCH_RETRIEVED"});
    const Value& info = h.posted[0].userInfo;
    // A person who was found is shown under the answer's name, "ada.q" and not the address book's
    // "Ada Quill", with the contact's address.
    EXPECT_EQ(Rows(info, "resultInKotan"),
              (std::vector<std::string>{"ada.q/3/ada@example.org/", "Me/4/stone@example.org/"}));
    // Cy has only a phone number, so he was never part of the e-mail lookup and goes straight to
    // the people not found.
    EXPECT_EQ(Rows(info, "resultNotInKotan"),
              (std::vector<std::string>{"Bo Marsh/1/bo@example.org/", "Cy Fenn/1//+15550104"}));
    // Avatars not fetched yet are asked for.
    EXPECT_EQ(h.sdk.Last("SBGetAvatarsByUserIds")->arguments, Json(R"({"nodusIds": ["5", "9"]})"));
}

TEST(FriendSearch, AContactsAddressInCapitalsIsFoundInTheLookupsSmallLetters)
{
    zorb::KOTAN_AddressBookPerson ann;
    ann.firstName = "Ann";
    ann.emails = {"Ann@Zebtown.Test"};
    zt::DataManagerHarness h;
    h.sdk.loggedIn = false;
    h.sdk.addressBook = std::vector<zorb::KOTAN_AddressBookPerson>{ann};
    h.manager().fetchSearchFriendsResult(0, Value::MakeDictionary());
    h.Answer(238, h.sdk.IdOf("SBSearchUsersByEmail"), Json(R"({"registeredUsersData": [
        {"nodusId": "5", "email": "ann@zebtown.test", "displayname": "ann", "is_friend": 1}]})"));
    ASSERT_EQ(h.posted.size(), 1u);
    // Matching ignores case, but the row keeps the contact's own spelling of the address and takes
    // the name from the answer. The empty second list shows that the contact is not also left
    // behind as not found.
    EXPECT_EQ(Rows(h.posted[0].userInfo, "resultInKotan"), std::vector<std::string>{"ann/0/Ann@Zebtown.Test/"});
    EXPECT_EQ(Rows(h.posted[0].userInfo, "resultNotInKotan"), std::vector<std::string>{});
}

TEST(FriendSearch, AnAddressBookWithoutEmailsOrAccessAnswersAtOnce)
{
    zorb::KOTAN_AddressBookPerson phoneOnly;
    phoneOnly.firstName = "Cy";
    phoneOnly.phones = {"+15550104"};
    zorb::KOTAN_AddressBookPerson nothing;
    nothing.firstName = "Dee";
    struct Row {
        const char* name;
        int authorization;
        bool opens;
        std::vector<std::string> notInKotan;
        // The default lets the first four rows leave this out; only the last row sets it to false.
        bool creatable = true;
    };
    // Only authorization 3 with a book that opens yields people. In the denied and restricted rows
    // the book still holds Cy, so their empty lists show that its content was not used. Dee has
    // neither address nor number and is left out of the first row as well.
    const Row rows[] = {
        {"phones only", 3, true, {"Cy/1//+15550104"}},
        {"access denied", 2, true, {}},
        {"access restricted", 1, true, {}},
        {"cannot be opened", 3, false, {}},
        {"no address book to ask access of", 0, true, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::DataManagerHarness h;
        h.sdk.loggedIn = false;
        h.sdk.addressBookAuthorization = row.authorization;
        h.sdk.addressBookCreatable = row.creatable;
        if (row.opens)
            h.sdk.addressBook = std::vector<zorb::KOTAN_AddressBookPerson>{phoneOnly, nothing};
        else
            h.sdk.addressBook.reset();
        // No answer is fed in afterwards: with no address to look up there is nothing to wait for,
        // so the result must already be posted when this call returns.
        h.manager().fetchSearchFriendsResult(0, Value::MakeDictionary());
        EXPECT_TRUE(h.sdk.sent.empty());
        ASSERT_EQ(h.posted.size(), 1u);
        EXPECT_EQ(Rows(h.posted[0].userInfo, "resultInKotan"), std::vector<std::string>{});
        EXPECT_EQ(Rows(h.posted[0].userInfo, "resultNotInKotan"), row.notInKotan);
    }
}

TEST(FriendSearch, AnAccessAnswerFromAnotherThreadReadsTheBookOnTheMainThread)
{
    // The queue is shared by the whole process, so this thread claims the main role only if nobody
    // has it yet, and the assertion stops the test if another thread does.
    qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
    queue.SetMainThreadIfUnset();
    ASSERT_TRUE(queue.IsMainThread());
    zt::DataManagerHarness h;
    h.sdk.loggedIn = false;
    h.sdk.addressBookAuthorization = 0;
    h.manager().fetchSearchFriendsResult(0, Value::MakeDictionary());
    // Authorization 0 with a book that can be created leads to a question to the user. The harness
    // keeps the callback, and the search stays unanswered until it is called.
    ASSERT_TRUE(h.sdk.addressBookAccessAnswer);
    EXPECT_TRUE(h.posted.empty());

    // The user grants access while the platform asks on its own thread.
    h.sdk.addressBookAuthorization = 3;
    // The thread runs its own copy of the callback. Joining it before looking at posted means the
    // callback has finished, so an empty list shows that the work was handed to the queue and was
    // not merely late.
    std::thread answer(h.sdk.addressBookAccessAnswer);
    answer.join();
    EXPECT_TRUE(h.posted.empty());
    // Runs the queued work on this thread, and only then is the book read and the search answered.
    queue.Pump();
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_FRIENDS_SEARCH_RETRIEVED"});
}

TEST(FriendSearch, FacebookAndWebMailAnswersSplitByServiceRecordAndSortWithoutCase)
{
    struct Row {
        int source;
        int event;
        const char* payload;
        std::vector<std::string> inKotan;
        std::vector<std::string> notInKotan;
    };
    const Row rows[] = {
        {2, 79,
         R"({"friendsList": [
             {"facebookId": "1", "full_name": "bob", "pic_square": "p1"},
             {"facebookId": "2", "full_name": "Alice", "socialUser": {"nodusId": "21", "is_friend": 2}},
             {"facebookId": "3", "full_name": "BOB", "nodusId": "31"},
             {"facebookId": "4", "full_name": "carl"}, 7]})",
         {"Alice/3//", "BOB/0//"},
         {"bob/1//", "carl/1//"}},
        {3, 240,
         R"({"contactsList": [
             {"email": "zed@example.org", "title": "", "mobileNumber": "+1555"},
             {"email": "amy@example.org", "title": "amy", "socialUser": {"vnmobileUserId": "40"}},
             {"email": "Al@example.org", "title": "Al"}]})",
         {"amy/0/amy@example.org/"},
         {"Al/1/Al@example.org/", "zed@example.org/1/zed@example.org/+1555"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        zt::DataManagerHarness h;
        h.sdk.loggedIn = false;
        // Lets source 2 ask for the friends directly. Without it the first request would be the
        // login, and event 79 would be answering the wrong one.
        h.sdk.fbLoggedIn = true;
        h.manager().fetchSearchFriendsResult(row.source, Params("me", "pw"));
        h.Answer(row.event, h.sdk.sent.at(0).requestId, Json(row.payload));
        ASSERT_EQ(h.posted.size(), 1u);
        EXPECT_EQ(Rows(h.posted[0].userInfo, "resultInKotan"), row.inKotan);
        EXPECT_EQ(Rows(h.posted[0].userInfo, "resultNotInKotan"), row.notInKotan);
    }
}

TEST(FriendSearch, AFailedLookupAnswersTheScreen)
{
    struct Row {
        int source;
        int errorEvent;
        const char* result;
    };
    // Comparing the whole result shows that a failed lookup posts no resultInKotan or
    // resultNotInKotan at all. Only the web mail source adds an error mark of its own.
    for (const Row& row : {Row{1, 201, "{}"}, Row{1, 239, "{}"}, Row{2, 80, "{}"},
                           Row{3, 241, R"({"googleContactsError": "YES"})"}}) {
        SCOPED_TRACE(row.errorEvent);
        zt::DataManagerHarness h;
        h.sdk.loggedIn = false;
        h.sdk.fbLoggedIn = true;
        // The expected error event decides the username: "a@b" makes source 1 send the e-mail
        // lookup that fails with 239, while "a" sends the name search that fails with 201.
        h.manager().fetchSearchFriendsResult(row.source, Params(row.errorEvent == 239 ? "a@b" : "a"));
        h.Answer(row.errorEvent, h.sdk.sent.at(0).requestId, Value::MakeDictionary());
        ASSERT_EQ(h.posted.size(), 1u);
        EXPECT_EQ(*h.posted[0].userInfo.Find(kSearch), Json(row.result));
    }
}

TEST(FriendSearch, AFacebookSearchWaitingForItsLoginAlwaysAnswers)
{
    // A failed or cancelled login ends the search with empty lists; a
    // successful one goes on to the friends.
    for (int event : {69, 71}) {
        SCOPED_TRACE(event);
        zt::DataManagerHarness h;
        h.sdk.loggedIn = false;
        h.manager().fetchSearchFriendsResult(2, Value::MakeDictionary());
        h.Answer(event, h.sdk.IdOf("SBFBLogin"), Value::MakeDictionary());
        ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_FRIENDS_SEARCH_RETRIEVED"});
        EXPECT_EQ(*h.posted[0].userInfo.Find(kSearch), Json(R"({"resultInKotan": [], "resultNotInKotan": []})"));
    }
    zt::DataManagerHarness h;
    h.sdk.loggedIn = false;
    h.manager().fetchSearchFriendsResult(2, Value::MakeDictionary());
    // A successful login answers only the first step: it sends the friends request, and the search
    // stays open until that one is answered too.
    h.Answer(68, h.sdk.IdOf("SBFBLogin"), Value::MakeDictionary());
    EXPECT_TRUE(h.posted.empty());
    ASSERT_EQ(h.sdk.Functions(), (std::vector<std::string>{"SBFBLogin", "SBGetFacebookFriends"}));
    // An entry with just a name, without any id, is still listed, as a person not found.
    h.Answer(79, h.sdk.IdOf("SBGetFacebookFriends"), Json(R"({"friendsList": [{"full_name": "Ann"}]})"));
    ASSERT_EQ(h.posted.size(), 1u);
    EXPECT_EQ(Rows(h.posted[0].userInfo, "resultNotInKotan"), std::vector<std::string>{"Ann/1//"});
}

} // namespace
