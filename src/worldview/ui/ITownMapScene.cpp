// The town-map scene interface's out-of-line destructor.
#include "worldview/ui/ITownMapScene.h"

namespace qf::app {

ITownMapScene::~ITownMapScene() = default;

} // namespace qf::app
