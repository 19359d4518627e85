// The help layer's guide widget goes with it.
#include "notifications/ui/HelpLayer.h"

#include "notifications/ui/HelpGuideWidget.h"

namespace qf::app {

HelpLayer::~HelpLayer() = default;

} // namespace qf::app
