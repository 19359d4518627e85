// The short-message network module as the game calls it: started once.
#pragma once

namespace qf::twitter {

void Init();
// Whether Init has run.
bool IsInitialized();
// Whether the platform can send short messages at all, and whether one can
// be sent now. This platform has no short-message client: both are false.
bool Supported();
bool CanTweet();

} // namespace qf::twitter
