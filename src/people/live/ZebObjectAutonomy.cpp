// An idle person chooses what to do from the autonomy tables. Neutral until
// the autonomy work: an idle person stays idle.
#include "people/live/ZebObject.h"

namespace qf::app {

void ZebObject::ZebUpdateIdle(int frameMS) { (void)frameMS; }
void ZebObject::DoAutonomy() {}
void ZebObject::QueueAutonomousActionFor(MapObject* object) { (void)object; }

} // namespace qf::app
