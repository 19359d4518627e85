// The game back-end's answers (leaderboards, friends' stats, achievements,
// back-end ids). The back-end answer handling fills this; until then every
// answer reaches its owner as event 37 with "-1".
#pragma once

#include <string>

namespace zorb {

// The friends' stats by list answer (state 60) is to release the response
// queue its dispatch held; only the leaderboard answer queues that state.
int SocialResponse_CallBack(int state, const std::string& body, int unused, int requestId);

} // namespace zorb
