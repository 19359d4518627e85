/*
 * Reads parsed content answers entry by entry and sends the results on as events. For most
 * answers, ForEachEntry walks the list, an Entry copies each key both into a typed record and into
 * an output dictionary, and Done puts the collected dictionaries beside the result code. The games
 * owned are the exception and are passed on unread. Feeds take a longer way: their records are
 * archived and merged into the social cache, which is then cleared of former friends' items before
 * the event goes out.
 */
#include "zorb/wire/ContentAnswerParsers.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/PictureImageCache.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/wire/AnswerValues.h"
#include "zorb/wire/ContentRecordArchive.h"

#include <cmath>
#include <string>
#include <utility>

namespace zorb {

namespace {

constexpr int kOptionalRegistrationFieldsDone = 244;

// Reads one entry's keys into a record and writes the record back under the
// same keys, so that each field has the record's type whatever the answer
// sent.
class Entry {
public:
    explicit Entry(const Value& entry) : m_Entry(entry), m_Out(Value::MakeDictionary()) {}

    // Overwrites the field and writes the key out even when the entry lacks it, so the receiver
    // finds every key that was asked for. A number sent as text is converted: "12" becomes 12.
    void Int(const char* key, int& field)
    {
        field = IntOf(m_Entry.Find(key));
        m_Out.SetNumber(key, field);
    }
    // A value that is not text counts as empty: a label sent as the number 7 becomes an empty
    // label.
    void Text(const char* key, std::string& field)
    {
        field = m_Entry.TextOf(key);
        m_Out.SetText(key, field);
    }
    // A number as its decimal text, a text as it is.
    void IdText(const char* key, std::string& field)
    {
        const Value* value = m_Entry.Find(key);
        // Cleared first, so a missing key or a value of another kind ends as an empty id.
        field.clear();
        // Ids can exceed 32 bits, so a number such as 123456789012 is turned into text instead of
        // going through Int. The limit of 9.2e18 lies just below 2^63, about 9.223e18, because
        // converting a floating-point number outside the range of long long is undefined. Numbers
        // beyond it, and those that are not finite, leave the id empty.
        if (value && value->IsText()) {
            field = value->AsText();
        } else if (value && value->IsNumber() && std::isfinite(value->AsNumber()) &&
                   std::fabs(value->AsNumber()) < 9.2e18) {
            field = std::to_string(static_cast<long long>(value->AsNumber()));
        }
        m_Out.SetText(key, field);
    }
    void Bool(const char* key, bool& field)
    {
        const Value* value = m_Entry.Find(key);
        // Anything but a real boolean is judged as an integer, so 1 gives true, and 0 or a missing
        // key gives false.
        field = value && value->GetKind() == Value::Kind::Bool ? value->AsBool() : IntOf(value) != 0;
        m_Out.Set(key, Value::MakeBool(field));
    }
    // For values the caller has built itself, such as a nested list; they are stored as given,
    // without conversion.
    void Set(const char* key, Value value) { m_Out.Set(key, std::move(value)); }
    // Moves the dictionary out, so call it once, after the last key has been read.
    Value Take() { return std::move(m_Out); }

private:
    // Held by reference, so the entry must outlive this reader.
    const Value& m_Entry;
    Value m_Out;
};

Value Done(int resultCode, const char* key, Value records)
{
    Value data = Value::MakeDictionary();
    data.SetText("resultCode", std::to_string(resultCode));
    data.Set(key, std::move(records));
    return data;
}

// Skips entries that are not dictionaries.
template <class Read>
void ForEachEntry(const Value& answer, const char* key, Read read)
{
    // A missing key or a value that is not a list gives no entries, so callers need no check of
    // their own and end up with an empty collection.
    for (const Value* entry : CappedList(answer, key)) {
        if (entry->IsDictionary())
            read(*entry);
    }
}

// Fills the record and returns the matching dictionary from a single pass. Action links are
// appended to the record, so the caller must hand in a fresh one for each entry.
Value ReadFeedEntry(const Value& entry, NewsFeed_Content& record)
{
    Entry e(entry);
    e.IdText("newsFeedId", record.m_newsFeedId);
    e.Int("productId", record.m_productId);
    e.Int("sellId", record.m_sellId);
    e.IdText("owner", record.m_owner);
    e.Text("actor", record.m_actor);
    e.Text("categoryIconUrl", record.m_categoryIconUrl);
    e.Text("categoryLabel", record.m_categoryLabel);
    e.Text("imageUrl", record.m_imageUrl);
    e.Text("message", record.m_message);
    e.Text("metadata", record.m_metadata);
    e.Text("title", record.m_title);
    e.Bool("challengeable", record.m_challengeable);
    // Entry::Int needs a reference to an int, so the date is read into a local and then assigned
    // to the record.
    int created = 0;
    e.Int("createdDate", created);
    record.m_createdDate = created;
    Value links = Value::MakeArray();
    ForEachEntry(entry, "actionLinks", [&](const Value& linkEntry) {
        NewsFeed_ActionLink link;
        // Each link gets a reader of its own and goes to both the record and the array in the same
        // order. The key is set on the outer entry afterwards, as an empty array when there are no
        // links.
        Entry l(linkEntry);
        l.Int("actionId", link.m_actionId);
        l.Text("action", link.m_action);
        l.Text("link", link.m_link);
        record.m_actionLinks.push_back(std::move(link));
        links.Append(l.Take());
    });
    e.Set("actionLinks", std::move(links));
    return e.Take();
}

} // namespace

void FillOptionalRegistrationFields(const Value& answer, int requestId, int resultCode)
{
    Value fields = Value::MakeArray();
    ForEachEntry(answer, "optionalRegistrationFields", [&](const Value& entry) {
        OptionalRegistrationField record;
        Entry e(entry);
        e.Int("fieldId", record.m_fieldId);
        e.Int("fieldType", record.m_fieldType);
        e.Text("label", record.m_label);
        e.Text("textMsg", record.m_textMsg);
        e.Int("position", record.m_position);
        e.Int("screenType", record.m_screenType);
        fields.Append(e.Take());
    });
    // Sent directly with MTX_Events_Send, while the other parsers here go through SendChainFirst.
    MTX_Events_Send(kOptionalRegistrationFieldsDone, requestId,
                    Done(resultCode, "optionalRegistrationFieldsData", std::move(fields)));
}

void FillGetGameInfo(const Value& answer, int requestId, int resultCode)
{
    Value games = Value::MakeDictionary();
    ForEachEntry(answer, "games", [&](const Value& entry) {
        GameInfo record;
        Entry e(entry);
        e.Int("quobSellId", record.m_sellId);
        e.Int("tarnixPVQId", record.m_tarnixPVQId);
        e.Int("quobProductId", record.m_productId);
        e.Text("bundleId", record.m_bundleId);
        e.Text("bundleIdentifier", record.m_bundleIdentifier);
        e.Text("title", record.m_title);
        e.Text("pvqIconURL", record.m_imageUrl);
        e.Text("gameURL", record.m_gameUrl);
        e.Text("storeURL", record.m_storeUrl);
        e.Bool("challengeable", record.m_isChallengeable);
        // The key comes from the converted number, so 2001 and "2001" meet in one key. The later
        // entry replaces the whole earlier one; no fields are merged. An entry without a sell id
        // lands under "0".
        games.Set(std::to_string(record.m_sellId), e.Take());
    });
    // Fetched ahead only: the picture cache keeps them for the overlay.
    for (const auto& [sellId, game] : games.Entries()) {
        // Walks the keyed games and not the answer's list, so the picture of a replaced entry is
        // not requested. This has to come before the send below, which moves the games away.
        const std::string& url = game.TextOf("pvqIconURL");
        if (!url.empty())
            PictureImageCache::sharedPictureImageCache().getImageWithDelegate(nullptr, nullptr, url);
    }
    SendChainFirst(Event_GetGameInfoDone, requestId, Done(resultCode, "gamesData", std::move(games)));
}

void FillGetGamesOwned(const Value& answer, int requestId, int resultCode)
{
    PRINT_LOG("FillGetGamesOwned dict = \n" + MTX_DictionaryToPostData(answer));
    Value data = Value::MakeDictionary();
    data.SetText("resultCode", std::to_string(resultCode));
    // Copied as it came, with no typing of its contents. Without "games" in the answer the event
    // has no "uids" key at all, unlike the lists elsewhere, which become empty ones.
    if (const Value* games = answer.Find("games"))
        data.Set("uids", *games);
    PRINT_LOG("Result: " + MTX_DictionaryToPostData(data));
    SendChainFirst(Event_GetGamesOwnedDone, requestId, data);
}

void FillLogoMessages(const Value& answer, int requestId, int resultCode)
{
    Value messages = Value::MakeDictionary();
    ForEachEntry(answer, "logoMessages", [&](const Value& entry) {
        LogoMessage record;
        Entry e(entry);
        e.Int("messageId", record.m_messageId);
        e.Text("messageType", record.m_messageType);
        e.Text("title", record.m_title);
        e.Text("body", record.m_body);
        e.Text("imageURL", record.m_imageURL);
        e.Text("buttonTitle", record.m_buttonTitle);
        e.Text("actionLink", record.m_actionLink);
        e.Int("requiredLoginStatusToView", record.m_requiredLoginStatusToView);
        messages.Set(record.m_messageType, e.Take());
    });
    SendChainFirst(Event_GetLogoMessagesDone, requestId, Done(resultCode, "logoMessagesData", std::move(messages)));
}

// The order matters: merge, then drop former friends' items, then send. News is read back from the
// cache at the end, so its event reflects both steps.
void FillFeedItems(const Value& answer, int requestId, int resultCode, bool challenges)
{
    NewsFeed feed;
    Value parsed = Value::MakeArray();
    ForEachEntry(answer, "newsFeed", [&](const Value& entry) {
        NewsFeed_Content record;
        parsed.Append(ReadFeedEntry(entry, record));
        feed.m_newsFeed.push_back(std::move(record));
    });
    IZorbSocial& social = ZorbSocial();
    // An empty answer skips the merge, so neither update call is made with an empty feed, but the
    // removal below still runs.
    if (!feed.m_newsFeed.empty()) {
        const Value archived = ArchiveNewsFeed(feed);
        if (challenges)
            social.updateChallengesFeedsDisplayed(archived);
        else
            social.updateNewsFeeds(archived);
    }
    social.deleteNewsFeedsFromRemovedFriends();
    // Challenges send the entries of this answer as parsed, under the answer's keys; for news the
    // parsed list is not sent, as the cache's page takes its place.
    if (challenges)
        SendChainFirst(Event_GetChallengesDone, requestId, Done(resultCode, "challengesFeedData", std::move(parsed)));
    else
        SendChainFirst(Event_GetUserFeedsDone, requestId, Done(resultCode, "newsFeedData", social.getNewsFeeds()));
}

} // namespace zorb
