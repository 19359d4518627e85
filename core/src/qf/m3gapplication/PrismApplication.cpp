// The log channel of applications of the Prism render framework.
#include "qf/LogBuffer.h"

namespace qf::log {

LogBuffer tracePrismApplication("PrismApplication", &trace, true, false);

} // namespace qf::log
