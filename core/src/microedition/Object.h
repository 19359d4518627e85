// The root class of every scene object, transform and native buffer: a
// counted object with identity equality and an address hash.
#pragma once

#include "microedition/ReferenceCounted.h"

#include <cstdint>

namespace midp {

class Object : public ReferenceCounted {
public:
    Object() = default;
    ~Object() override = default;

    // True only for this very object; equal contents do not count.
    virtual bool Equals(const Object* other) const;
    // The object's address as an integer.
    virtual intptr_t HashCode() const;
};

} // namespace midp
