// The user agent both back-end sessions send: the product, the game's
// version, the device type number, the operating system's version and the
// device's model identifier.
#pragma once

#include "qf/String.h"

namespace qf::app {

// "Larkwood/<version> <device type>/<system version> (<model>)" from the
// platform; empty before the platform exists.
CString BuildRuckusUserAgent();

} // namespace qf::app
