// The two row set-ups of the program.
#include "worldview/ui/CareerItemSetup.h"

namespace qf::app {

const CareerItemSetupForCareer CareerItemSetupForCareer::s_Instance;
const CareerItemSetupForHobby CareerItemSetupForHobby::s_Instance;

} // namespace qf::app
