// The state of a person's random-animation phase: which variations it has
// played. The animation work builds it; until then it keeps nothing.
#pragma once

namespace qf::app {

class RandomAnimComponent {};

} // namespace qf::app
