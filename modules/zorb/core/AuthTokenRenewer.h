// Renews the identity token when its timer runs out. The social module
// fills it in; until then nothing is renewed.
#pragma once

namespace zorb {

class AuthTokenRenewer {
public:
    void renewTimerExpired() {}
};

} // namespace zorb
