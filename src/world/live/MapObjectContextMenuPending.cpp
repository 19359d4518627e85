// What the context menu asks of behaviours built beside it: neutral answers
// until those behaviours fill them.
#include "world/live/MapObject.h"

namespace qf::app {

// built with the letterbox
void MapObject::ShowDailyReward() {}

} // namespace qf::app
