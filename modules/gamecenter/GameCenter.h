// The game network module as the game calls it: started once, with whether
// the player is to be signed in at once.
#pragma once

namespace qf::gamecenter {

void Init(bool signInNow);
// Whether Init has run, and with what.
bool IsInitialized();
bool GetSignInNow();

} // namespace qf::gamecenter
