// The short-message network module as the game calls it: started once.
#pragma once

namespace qf::twitter {

void Init();
// Whether Init has run.
bool IsInitialized();

} // namespace qf::twitter
