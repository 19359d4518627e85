// The layout system's log channels.
#include "qf/scene2dnew/LayoutLogs.h"

namespace qf::scene2d_new {

log::LogBuffer traceLayouts("layouts/trace", &log::trace, false, false);
log::LogBuffer warnLayouts("layouts/warning", &log::warn, true, false);
log::LogBuffer errorLayouts("layouts/error", &log::error, true, false);

} // namespace qf::scene2d_new
