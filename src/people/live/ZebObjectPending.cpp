// What the house, saving and later people work fill in: each body is the
// neutral answer a person gives until then.
#include "people/live/ZebObject.h"

#include "microedition/m3g/Node.h"

#include "definitions/Action.h"
#include "definitions/ActionRelationshipEffect.h"
#include "savegame/ZebRecord.h"

namespace qf::app {

// ---- Buffs, relationships, work, money, appearance, pools and the
// interface's hooks fill these ----


} // namespace qf::app
