// A Zeb's stored looks as the character editors reach them: one appearance
// record per outfit kind, read and written through this interface only.
#pragma once

#include "maz/MAZDescription.h"

namespace qf::app {

class PersistentZebAppearance {
public:
    virtual ~PersistentZebAppearance() = default;

    // The stored record of the kind; the default record when none is stored.
    virtual MAZDescription GetMAZDescription(MAZDescription::Type type) const = 0;
    // Stores the record as the kind's.
    virtual void SetMAZDescription(const MAZDescription& description, MAZDescription::Type type) = 0;
};

} // namespace qf::app
