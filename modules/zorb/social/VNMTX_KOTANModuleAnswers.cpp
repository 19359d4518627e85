// Reading the identity services' answers: the user service's JSON passed
// on (with a few records made of it), the friends and avatar services' XML
// read into result dictionaries, and the event each answer becomes.
#include "zorb/social/VNMTX_KOTANModule.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/social/IdentityAnswerRecords.h"
#include "zorb/social/IdentityAvatarXml.h"
#include "zorb/wire/XmlAnswer.h"

#include <cctype>
#include <cstdlib>
#include <memory>

namespace zorb {

namespace {

// One row ties a request state to the event for success and the event for failure. The xml flag
// decides how ReadAnswer builds the result: true sends the answer through XmlResult, false keeps
// it as JSON.
struct EventPair {
    int state;
    int success;
    int error;
    bool xml;
};

// Neither event can be worked out from the other: state 0 has success 190 and error 191, while
// state 1 has success 169 and error 168. The states have gaps too (7, 13, 14, 16 and 19 are
// absent), so a row is found by its state, not by its index. A new state needs a row here, and an
// XML one also a case in XmlResult if it carries more than the error code.
const EventPair kEvents[] = {
    {0, 190, 191, false},  {1, 169, 168, false},  {2, 296, 297, false},  {3, 270, 271, false},
    {4, 114, 115, false},  {5, 193, 192, false},  {6, 196, 197, false},  {8, 171, 170, false},
    {9, 200, 201, false},  {10, 259, 258, false}, {11, 195, 194, false}, {12, 261, 260, false},
    {15, 207, 206, false}, {17, 257, 256, false}, {18, 278, 279, false}, {20, 263, 262, false},
    {21, 203, 202, false}, {22, 205, 204, false}, {23, 212, 213, true},  {24, 101, 102, true},
    {25, 208, 209, true},  {26, 210, 211, true},  {27, 176, 177, true},  {28, 174, 175, true},
    {29, 214, 215, true},  {30, 216, 217, true},  {31, 218, 219, true},  {32, 220, 221, true},
    {33, 222, 223, false}, {34, 224, 225, false}, {35, 226, 227, false}, {36, 230, 231, true},
    {37, 232, 233, true},  {38, 109, 110, true},  {39, 246, 247, false}, {40, 178, 179, false},
    {41, 234, 235, false}, {42, 236, 237, false}, {43, 238, 239, false}, {44, 248, 249, false},
    {45, 264, 265, true},  {46, 184, 185, true},  {47, 266, 267, true},  {48, 198, 199, false},
    {49, 281, 280, true},  {50, 302, 303, true},  {51, 304, 305, true},
};

// A linear search that returns a pointer into the static table, so the result stays valid and is
// not to be freed. Null means the state has no row.
const EventPair* EventsOf(int state)
{
    for (const EventPair& pair : kEvents)
        if (pair.state == state)
            return &pair;
    return nullptr;
}

// The first element child named `name`, null when none.
const xmlNode* FirstChild(const xmlNode* node, const char* name)
{
    // Letting null through makes nested lookups possible: when the outer element is missing, the
    // inner call simply finds nothing.
    if (!node)
        return nullptr;
    for (const xmlNode* child = node->children; child; child = child->next)
        if (XmlAnswer::IsElement(child, name))
            return child;
    return nullptr;
}

// Looks at direct children only and keeps their document order. A null node gives an empty list.
// The pointers refer to the parsed tree, so they must not outlive it.
std::vector<const xmlNode*> ChildrenNamed(const xmlNode* node, const char* name)
{
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (XmlAnswer::IsElement(child, name))
            found.push_back(child);
    return found;
}

// A missing element and an empty one both come out as empty text; callers that must tell them
// apart test the node first.
std::string Text(const xmlNode* node)
{
    return node ? XmlAnswer::TextOf(node) : std::string();
}

// Reads node / child / userId, taking the first match at each step. If any step is missing the
// Value holds empty text, which state 27 uses to drop an entry.
Value UserIdOfFirst(const xmlNode* node, const char* child)
{
    return Value::MakeText(Text(FirstChild(FirstChild(node, child), "userId")));
}

// Each field is set only when its element is there; otherwise it keeps the record's default rather
// than a number read from empty text.
IdentityAvatarGallery GalleryOf(const xmlNode* node)
{
    IdentityAvatarGallery gallery;
    if (const xmlNode* id = FirstChild(node, "galleryId"))
        gallery.galleryId = TextIntValue(Text(id));
    if (const xmlNode* name = FirstChild(node, "galleryName"))
        gallery.galleryName = Text(name);
    if (const xmlNode* text = FirstChild(node, "galleryText"))
        gallery.galleryText = Text(text);
    if (const xmlNode* status = FirstChild(node, "statusName"))
        gallery.statusName = Text(status);
    if (const xmlNode* status = FirstChild(node, "statusId"))
        gallery.statusId = TextIntValue(Text(status));
    if (const xmlNode* date = FirstChild(node, "lastUpdateTime"))
        gallery.lastUpdateTime = ParseGalleryDate(Text(date));
    return gallery;
}

// The state's result dictionary of an XML answer (`document` null when the
// body was no document): "error" first, then the state's keys.
Value XmlResult(int state, const XmlAnswer* document, int errorCode)
{
    Value result = Value::MakeDictionary();
    result.SetNumber("error", errorCode);
    // With no document each lookup gives an empty list, so the list cases below still set their
    // key, to an empty array, and need no null test of their own.
    auto nodes = [document](const char* name) {
        return document ? document->Nodes(name) : std::vector<const xmlNode*>();
    };
    auto first = [&nodes](const char* name) -> const xmlNode* {
        std::vector<const xmlNode*> found = nodes(name);
        return found.empty() ? nullptr : found.front();
    };
    switch (state) {
    case 27: {
        Value invitations = Value::MakeArray();
        for (const xmlNode* invitation : nodes("invitation")) {
            // Checked before the entry is built, since the id is moved into it afterwards. An
            // invitation without an inviter id is skipped; one without a comment stays, with empty
            // text.
            Value userId = UserIdOfFirst(invitation, "inviter");
            if (userId.AsText().empty())
                continue;
            Value entry = Value::MakeDictionary();
            entry.Set("userId", std::move(userId));
            entry.SetText("comment", Text(FirstChild(invitation, "comment")));
            invitations.Append(std::move(entry));
        }
        result.Set("invitations", std::move(invitations));
        break;
    }
    case 28: {
        Value invitations = Value::MakeArray();
        for (const xmlNode* users : nodes("users"))
            for (const xmlNode* user : ChildrenNamed(users, "user"))
                if (const xmlNode* userId = FirstChild(user, "userId"))
                    invitations.Append(Value::MakeText(Text(userId)));
        result.Set("invitations", std::move(invitations));
        break;
    }
    case 29:
        // The key is set only when the element exists, so a reader can tell an unknown count from
        // a count of zero.
        if (const xmlNode* count = first("result"))
            result.SetNumber("totalFriendCount", TextIntValue(Text(count)));
        break;
    case 32: {
        Value ids = Value::MakeArray();
        // Takes one id per "users" element, that of its first "user", where state 28 above walks
        // all of them. Two "users" elements give two entries.
        for (const xmlNode* users : nodes("users"))
            ids.Append(UserIdOfFirst(users, "user"));
        result.Set("userIdsList", std::move(ids));
        break;
    }
    case 36: {
        Value galleries = Value::MakeArray();
        for (const xmlNode* list : nodes("gallerys"))
            for (const xmlNode* gallery : ChildrenNamed(list, "gallery"))
                galleries.Append(GalleryOf(gallery).encodeWithCoder());
        result.Set("galleryList", std::move(galleries));
        break;
    }
    case 37: {
        Value avatars = Value::MakeArray();
        for (const xmlNode* list : nodes("avatars"))
            for (const xmlNode* avatar : ChildrenNamed(list, "avatar"))
                avatars.Append(CreateIdentityAvatarFromXML(avatar).encodeWithCoder());
        result.Set("avatarList", std::move(avatars));
        break;
    }
    case 38: {
        Value userAvatars = Value::MakeArray();
        for (const xmlNode* users : nodes("users"))
            for (const xmlNode* user : ChildrenNamed(users, "user")) {
                // A user stays in the list even when a part is missing: without an avatar the
                // entry has only "nodusId", and the "avatar" key is absent.
                Value entry = Value::MakeDictionary();
                if (const xmlNode* userId = FirstChild(user, "userId"))
                    entry.SetText("nodusId", Text(userId));
                if (const xmlNode* avatar = FirstChild(user, "avatar"))
                    entry.Set("avatar", CreateIdentityAvatarFromXML(avatar).encodeWithCoder());
                userAvatars.Append(std::move(entry));
            }
        result.Set("userAvatars", std::move(userAvatars));
        break;
    }
    case 45:
        if (const xmlNode* visible = first("result"))
            result.Set("profileVisible", Value::MakeBool(TextBoolValue(Text(visible))));
        break;
    case 46:
        if (const xmlNode* setting = first("result"))
            result.SetText("privacySetting", Text(setting));
        break;
    case 47:
        // On success the dictionary is replaced, so "error" is gone and only "resultCode" 0
        // remains. With a nonzero code the first dictionary stays, and its "error" leads
        // ReadAnswer to the error event.
        if (errorCode == 0) {
            result = Value::MakeDictionary();
            result.SetNumber("resultCode", 0);
        }
        break;
    case 49: {
        Value users = Value::MakeArray();
        for (const xmlNode* user : nodes("user")) {
            const xmlNode* userId = FirstChild(user, "userId");
            Value entry = Value::MakeDictionary();
            // As decimal text: the ids are 64-bit, more than a number keeps.
            entry.SetText("userId", std::to_string(userId ? TextLongLongValue(Text(userId)) : 0));
            users.Append(std::move(entry));
        }
        result.Set("users", std::move(users));
        break;
    }
    case 50:
        if (const xmlNode* state50 = first("blockedState")) {
            result.Set("blocksOther", Value::MakeBool(TextBoolValue(Text(FirstChild(state50, "userBlocksOther")))));
            result.Set("blockedByOther", Value::MakeBool(TextBoolValue(Text(FirstChild(state50, "otherBlocksUser")))));
            // "otherUser" needs both an otherId in the answer and a user returned by the lookup;
            // if either is missing the key is left out and the two block flags still stand.
            if (const xmlNode* other = FirstChild(state50, "otherId"))
                if (std::optional<SocialUser> user = GetUserImmediateByNodusId(Text(other)))
                    result.Set("otherUser", AnswerUserValue(*user));
        }
        break;
    case 51: {
        // A user without an id is left out of both lists, which stay as long
        // as each other.
        Value users = Value::MakeArray();
        Value infos = Value::MakeArray();
        for (const xmlNode* user : nodes("user")) {
            const xmlNode* userId = FirstChild(user, "userId");
            if (!userId)
                continue;
            users.Append(Value::MakeText(Text(userId)));
            Value info = Value::MakeDictionary();
            info.SetText("username", Text(FirstChild(user, "name")));
            info.SetText("nodusId", Text(userId));
            infos.Append(std::move(info));
        }
        result.Set("users", std::move(users));
        result.Set("userInfos", std::move(infos));
        break;
    }
    // XML states without a case, such as 23 or 30, hand on just the "error" number.
    default:
        break;
    }
    return result;
}

// Turns the two texts of the answer into a status record. The comparison is exact: any text other
// than "EVERYONE" counts as no one, or as not discoverable. "resultCode" is copied only when the
// answer has one.
Value EmailOptInResult(const Value& answer)
{
    IdentityEmailOptInStatus status;
    status.visibility = answer.TextOf("showEmail") == "EVERYONE" ? kRelationEveryone : kRelationNoOne;
    status.discoverableByEmail = answer.TextOf("discoverableEmail") == "EVERYONE";
    Value result = Value::MakeDictionary();
    result.Set("status", EmailOptInValue(status));
    if (const Value* code = answer.Find("resultCode"))
        result.Set("resultCode", *code);
    return result;
}

} // namespace

// Shared by states 37 and 38. Missing elements leave the defaults in place, and a null element
// gives a wholly default avatar. The link is the one text that goes through a setter instead of
// straight into a field.
IdentityAvatar CreateIdentityAvatarFromXML(const xmlNode* element)
{
    IdentityAvatar avatar;
    if (const xmlNode* node = FirstChild(element, "avatarId"))
        avatar.avatarId = TextIntValue(Text(node));
    if (const xmlNode* node = FirstChild(element, "orderNumber"))
        avatar.order = TextIntValue(Text(node));
    if (const xmlNode* node = FirstChild(element, "link"))
        avatar.setImageUrlsFromLink(Text(node));
    if (const xmlNode* node = FirstChild(element, "isRecent"))
        avatar.isRecent = TextBoolValue(Text(node));
    if (const xmlNode* node = FirstChild(element, "statusName"))
        avatar.statusName = Text(node);
    if (const xmlNode* node = FirstChild(element, "statusId"))
        avatar.statusId = TextIntValue(Text(node));
    if (const xmlNode* node = FirstChild(element, "typeName"))
        avatar.typeName = Text(node);
    if (const xmlNode* node = FirstChild(element, "typeId"))
        avatar.typeId = TextIntValue(Text(node));
    if (const xmlNode* node = FirstChild(element, "galleryName"))
        avatar.galleryName = Text(node);
    if (const xmlNode* node = FirstChild(element, "galleryId"))
        avatar.galleryId = TextIntValue(Text(node));
    return avatar;
}

// Works in three steps: settle a result code and an XML error code from the raw answer, build the
// result for the state, then choose the event from both codes. A state without a row gets event
// 111 and an empty Value.
VNMTX_KOTANModule::Answer VNMTX_KOTANModule::ReadAnswer(int moduleState, const Value& answer)
{
    const EventPair* events = EventsOf(moduleState);
    if (!events)
        return {111, Value()};
    // Starts as a failure, so an answer with neither "resultCode" nor "data" does not pass. When
    // both are present, "resultCode" wins.
    int resultCode = -1;
    if (const Value* code = answer.Find("resultCode"))
        resultCode = IntOf(code);
    else if (answer.Find("data"))
        resultCode = 0;

    // The core puts a body that is no JSON object under "data" as text. Only
    // a body that starts as an XML document and parses as one is read: an
    // HTML page, a short or empty body and a broken document are failures,
    // never a success without data.
    std::unique_ptr<XmlAnswer> document;
    int errorCode = 0;
    // This test runs for JSON states as well: a text body such as "OK" under "data" sets the code
    // to -1 whatever the row's xml flag says.
    if (const Value* data = answer.Find("data"); data && data->IsText()) {
        const std::string& body = data->AsText();
        if (body.size() < 5 || !EqualsIgnoringCase(std::string_view(body).substr(0, 5), "<?xml")) {
            if (!body.empty())
                PRINT_LOG("xml data: (" + body + ")");
            resultCode = -1;
        } else {
            // The parser takes the declaration in lower case only.
            std::string declared = body;
            // Done on a copy because the body is const. Both spellings are five characters long,
            // so the rest of the document does not shift.
            declared.replace(0, 5, "<?xml");
            document = std::make_unique<XmlAnswer>(declared);
            if (!document->IsParsed()) {
                PRINT_LOG("An identity answer is not a readable XML document");
                // Dropping the document makes XmlResult see null, so nothing is read from a
                // half-parsed tree.
                document.reset();
                resultCode = -1;
            } else {
                std::vector<const xmlNode*> errors = document->Nodes("error");
                // Only the first "error" element counts; its code goes into the result and from
                // there into the choice of event.
                if (!errors.empty())
                    errorCode = TextIntValue(XmlAnswer::AttributeOf(errors.front(), "code"));
            }
        }
    }

    Value result;
    if (events->xml) {
        result = XmlResult(moduleState, document.get(), errorCode);
    } else if (moduleState == MTX_STATE_GET_DISCOVERABLE_BY_FACEBOOK_STATUS && resultCode == -20020) {
        // The service has not fetched the Facebook opt-in yet: a success.
        result = Value::MakeDictionary();
        result.SetText("facebookOptin", "NOT_FETCHED");
        result.SetText("resultCode", "0");
        // Needed for the event: left at -20020 the code would be below -9999 and give the error
        // event. The text "0" in the result does not take part in that choice.
        resultCode = 0;
    } else if (moduleState == MTX_STATE_GET_EMAIL_OPTIN_STATUS) {
        result = EmailOptInResult(answer);
    } else {
        result = answer;
    }

    // Read from the result, not from errorCode, so an "error" in a JSON answer that was passed on
    // counts too.
    const int errorValue = IntOf(result.Find("error"));
    int event = events->success;
    if (resultCode < 0 || errorValue != 0)
        event = (resultCode < -9999 || errorValue != 0) ? events->error : 111;
    return {event, std::move(result)};
}

} // namespace zorb
