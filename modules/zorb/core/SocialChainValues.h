// How the social chains read the module's answers and hand back the social
// cache's records. Every answer is untrusted: lists are capped, ids that are
// used as cache keys must look like ids, and anything of another kind reads
// as absent.
#pragma once

#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb {

class ChainedRequest;

// The most entries a chain takes from one list of an answer.
inline constexpr size_t kMaxAnswerListEntries = 1000;

// The country a registration or a report goes on with when the location
// lookup fails.
inline constexpr const char* kFallbackCountry = "PT";

// The elements of the list under `key` (or of `data` itself when `key` is
// empty), at most `kMaxAnswerListEntries`; the rest are logged and left.
// Empty when there is no such list.
std::vector<const Value*> CappedList(const Value& data, std::string_view key);
// Whether `data` has a list under `key`.
bool HasList(const Value& data, std::string_view key);
// An identity or user id as an answer carries it (a decimal text or a
// whole number), empty when it is neither.
std::string DecimalIdOf(const Value* value);
// The same for an id the caller gave.
bool IsDecimalId(const std::string& id);
// A numeric id (avatar, gallery) as a text or number; none when it is neither.
std::optional<int> IntIdOf(const Value* value);

// An avatar record: "avatarId" and "imageUrl"; none without a usable id.
std::optional<IdentityAvatar> AvatarOf(const Value& record);
Value AvatarValue(const IdentityAvatar& avatar);
Value GalleryValue(const IdentityAvatarGallery& gallery);
Value SocialUserValue(const SocialUser& user);
// A user record of an answer; none without a usable identity or
// device-user id.
std::optional<SocialUser> SocialUserOf(const Value& record);
Value SocialUsersValue(const std::vector<SocialUser>& users);
// The usable user records of the list under `key`, capped as every list.
std::vector<SocialUser> SocialUsersOf(const Value& data, std::string_view key);

// The request id as the only sub-request id, none when there is none.
std::vector<int> PendingRequestIds(int requestId);
// 37 and 111, and with `unavailable` 57 too: failures of the server rather
// than answers of the request.
bool IsServerLevelFailure(int event, bool unavailable);

// The standard error object with the code of a refused module call.
Value RefusedCallError();

// Ends `chain` with `event` and `results` under its request id, offered to
// a chain waiting for it first, then to the owner; then frees the id when
// the chain is set to.
void CompleteChain(ChainedRequest& chain, int event, const Value& results);

} // namespace zorb
