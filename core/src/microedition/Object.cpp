// Identity equality and hashing of the runtime's root class.
#include "microedition/Object.h"

namespace midp {

bool Object::Equals(const Object* other) const
{
    return other == this;
}

intptr_t Object::HashCode() const
{
    return reinterpret_cast<intptr_t>(this);
}

} // namespace midp
