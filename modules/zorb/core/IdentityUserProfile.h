// The account profile a player edits: each field is sent only when set. The
// social module fills in the rest of its records.
#pragma once

#include <optional>
#include <string>

namespace zorb {

struct IdentityUserProfile {
    enum Gender { Female = 0, Male = 1, GenderNotSet = 2 };
    // What the display name shows: 0 unchanged, 1 the user name, 2 the full name.
    enum DisplayNameSwitch { DisplayNameUnchanged = 0, DisplayNameIsUsername = 1, DisplayNameIsFullName = 2 };

    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    int gender = GenderNotSet;
    std::optional<std::string> mobileNumber;
    int useRealnameAsDisplayname = DisplayNameUnchanged;
};

} // namespace zorb
