// Whether others find the user by e-mail address, and who sees it.
#pragma once

namespace zorb {

struct IdentityEmailOptInStatus {
    bool discoverableByEmail = false;
    // Who sees the address: 4 everyone, 1 no one.
    int visibility = 1;
};

} // namespace zorb
