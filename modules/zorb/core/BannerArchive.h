// A banner kept in the SDK's keyed archives, so that the store and social
// screens can cache the banners they were given and read them back later.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/Value.h"

namespace zorb {

// The banner's five archive keys; the id travels as its decimal text.
Value ArchiveBanner(const Banner& banner);
// A banner from its archive keys; the id is read from a text or a number
// (0 when absent), missing fields stay empty.
Banner UnarchiveBanner(const Value& archived);

} // namespace zorb
