// The render framework's log channels.
#include "qf/prism/PrismLog.h"

namespace qf::prism {

log::LogBuffer trace("prism-trace", &log::trace, true, false);
log::LogBuffer info("prism-info", &log::info, true, false);

} // namespace qf::prism
