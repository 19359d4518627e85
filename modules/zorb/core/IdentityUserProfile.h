// The account profile a player edits: each field is sent only when set. The
// social cache keeps profiles through their keyed archive.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

struct IdentityUserProfile {
    // As the user service numbers them, so that a profile read and sent
    // back keeps its gender.
    enum Gender { Male = 0, Female = 1, GenderNotSet = 2 };
    // What the display name shows: 0 unchanged, 1 the user name, 2 the full name.
    enum DisplayNameSwitch { DisplayNameUnchanged = 0, DisplayNameIsUsername = 1, DisplayNameIsFullName = 2 };

    std::optional<std::string> firstName{};
    std::optional<std::string> lastName{};
    int gender = GenderNotSet;
    std::optional<std::string> mobileNumber{};
    int useRealnameAsDisplayname = DisplayNameUnchanged;
    // The user id and identity id the profile belongs to.
    std::optional<std::string> vnmobileUserId{};
    std::optional<std::string> nodusId{};

    // The profile shown for a user whose own is hidden: the identity id and
    // empty names and number.
    static IdentityUserProfile initBlankValuesWithNodusId(const std::string& nodusId);
    // The profile answer of the user service; no answer gives a new profile.
    static IdentityUserProfile initWithServerResponse(const Value* answer);

    Value encodeWithCoder() const;
    // A missing or mistyped key leaves its field as a new profile has it.
    static IdentityUserProfile initWithCoder(const Value& archived);

    bool operator==(const IdentityUserProfile&) const = default;
};

} // namespace zorb
