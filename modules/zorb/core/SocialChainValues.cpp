// Reading the social module's answers defensively, and the records the
// social chains answer with.
#include "zorb/core/SocialChainValues.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbEvents.h"

#include <cmath>

namespace zorb {

namespace {

// Longer texts than any id the services hand out are not ids.
constexpr size_t kMaxDecimalIdLength = 20;

} // namespace

std::vector<const Value*> CappedList(const Value& data, std::string_view key)
{
    const Value* list = key.empty() ? &data : data.Find(key);
    std::vector<const Value*> elements;
    if (!list || !list->IsArray())
        return elements;
    for (const Value& element : list->Elements()) {
        if (elements.size() == kMaxAnswerListEntries) {
            PrintLog("ZORB::answer list \"" + std::string(key) + "\" cut at " +
                     std::to_string(kMaxAnswerListEntries) + " of " + std::to_string(list->Size()) + " entries");
            break;
        }
        elements.push_back(&element);
    }
    return elements;
}

bool HasList(const Value& data, std::string_view key)
{
    const Value* list = data.Find(key);
    return list && list->IsArray();
}

bool IsDecimalId(const std::string& id)
{
    if (id.empty() || id.size() > kMaxDecimalIdLength)
        return false;
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string DecimalIdOf(const Value* value)
{
    if (!value)
        return {};
    if (value->IsText())
        return IsDecimalId(value->AsText()) ? value->AsText() : std::string();
    if (value->IsNumber()) {
        double number = value->AsNumber();
        if (!std::isfinite(number) || number < 0 || number > 9.0e15 || number != std::floor(number))
            return {};
        return std::to_string(static_cast<long long>(number));
    }
    return {};
}

std::optional<int> IntIdOf(const Value* value)
{
    std::string text = DecimalIdOf(value);
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    return std::stoi(text);
}

std::optional<IdentityAvatar> AvatarOf(const Value& record)
{
    std::optional<int> avatarId = IntIdOf(record.Find("avatarId"));
    if (!avatarId)
        return std::nullopt;
    IdentityAvatar avatar;
    avatar.avatarId = *avatarId;
    avatar.imageUrl = record.TextOf("imageUrl");
    return avatar;
}

Value AvatarValue(const IdentityAvatar& avatar)
{
    Value value = Value::MakeDictionary();
    value.SetNumber("avatarId", avatar.avatarId);
    value.SetText("imageUrl", avatar.imageUrl);
    return value;
}

Value GalleryValue(const IdentityAvatarGallery& gallery)
{
    Value value = Value::MakeDictionary();
    value.SetText("galleryName", gallery.galleryName);
    value.SetNumber("galleryId", gallery.galleryId);
    Value avatars = Value::MakeArray();
    for (const IdentityAvatar& avatar : gallery.avatars)
        avatars.Append(AvatarValue(avatar));
    value.Set("avatars", std::move(avatars));
    return value;
}

Value SocialUserValue(const SocialUser& user)
{
    Value value = Value::MakeDictionary();
    value.SetText("nodusId", user.nodusId);
    value.SetText("vnmobileUserId", user.vnmobileUserId);
    value.SetText("username", user.username);
    value.SetText("displayname", user.displayname);
    value.SetText("firstName", user.firstName);
    value.SetText("lastName", user.lastName);
    value.SetText("ruckusUserId", user.ruckusUserId);
    value.SetText("personaId", user.personaId);
    value.SetText("facebookId", user.facebookId);
    value.SetText("email", user.email);
    // Only an avatar the user is known to have: the data layer takes an
    // "avatar" entry as fetched and never asks for the picture again.
    if (user.isAvatarFetched)
        value.Set("avatar", AvatarValue(user.avatar));
    // Under the keys of the user's archive, which the data layer reads a
    // friend list's users with: without them every friend would count as
    // never seen and of unknown game.
    if (user.is_app_user != SocialFlagUnknown)
        value.SetNumber("isAppUser", user.is_app_user);
    if (user.lastLogin)
        value.SetNumber("lastLogin", *user.lastLogin);
    // A profile read's user carries the profile, in its archive's shape, as
    // the data layer reads a user: without it the shown record never learns
    // the real name and the settings never open.
    if (user.profile)
        value.Set("profile", user.profile->encodeWithCoder());
    return value;
}

std::optional<SocialUser> SocialUserOf(const Value& record)
{
    SocialUser user;
    user.nodusId = DecimalIdOf(record.Find("nodusId"));
    user.vnmobileUserId = DecimalIdOf(record.Find("vnmobileUserId"));
    if (user.nodusId.empty() && user.vnmobileUserId.empty())
        return std::nullopt;
    user.username = record.TextOf("username");
    user.displayname = record.TextOf("displayname");
    user.firstName = record.TextOf("firstName");
    user.lastName = record.TextOf("lastName");
    user.ruckusUserId = record.TextOf("ruckusUserId");
    user.personaId = DecimalIdOf(record.Find("personaId"));
    user.facebookId = record.TextOf("facebookId");
    user.email = record.TextOf("email");
    // A user-info answer's last login, as the answer handling turned its
    // date text into seconds; without it the cache never learns one.
    if (const Value* lastLogin = record.Find("lastLogin"); lastLogin && lastLogin->IsNumber())
        user.lastLogin = lastLogin->AsNumber();
    user.isUsernameFetched = record.Find("username") != nullptr;
    user.isVnmobileUserIdFetched = !user.vnmobileUserId.empty();
    if (const Value* avatar = record.Find("avatar"))
        if (std::optional<IdentityAvatar> parsed = AvatarOf(*avatar)) {
            user.avatar = *parsed;
            user.isAvatarFetched = true;
        }
    return user;
}

Value SocialUsersValue(const std::vector<SocialUser>& users)
{
    Value list = Value::MakeArray();
    for (const SocialUser& user : users)
        list.Append(SocialUserValue(user));
    return list;
}

std::vector<SocialUser> SocialUsersOf(const Value& data, std::string_view key)
{
    std::vector<SocialUser> users;
    for (const Value* record : CappedList(data, key))
        if (std::optional<SocialUser> user = SocialUserOf(*record))
            users.push_back(std::move(*user));
    return users;
}

std::vector<int> PendingRequestIds(int requestId)
{
    if (requestId < 0)
        return {};
    return {requestId};
}

bool IsServerLevelFailure(int event, bool unavailable)
{
    return event == 37 || event == 111 || (unavailable && event == 57);
}

Value RefusedCallError()
{
    return CreateStandardErrorDictionary({}, {}, std::to_string(kSocialModuleRefusedCode));
}

void CompleteChain(ChainedRequest& chain, int event, const Value& results)
{
    MTX_Events_Send_By_CRManager(event, chain.m_OriginalRequestId, results, false);
    chain.finishChainedRequest();
}

} // namespace zorb
