// The downloadable gift data set "social_gifts": the party boat's gifts with
// the friends each asks for.
#pragma once

#include "qf/serialization/Array.h"

namespace qf::app {

class UpdatableDatabase;

// The process's owner of the gift data set, loaded at first use.
UpdatableDatabase& GetSocialGiftDatabase();
// Its "giftArray"; empty when the data set is missing or holds none.
serialization::Array GetSocialGiftArray();

} // namespace qf::app
