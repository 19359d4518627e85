// An object type as the layers below the game's definitions reach it: its
// identifier, the type test along its parent chain, and the quality and
// experience factor that actions and phases read. The definitions'
// ObjectType implements it.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class IObjectType {
public:
    // The type's identifier; never empty for a type of the factory.
    virtual const Symbol& GetID() const = 0;
    // True when this type or any type on its parent chain has the identifier `type`.
    virtual bool IsType(const Symbol& type) const = 0;
    // The stored "quality" and "xp_factor".
    virtual int32_t GetQuality() const = 0;
    virtual float GetXPFactor() const = 0;

protected:
    ~IObjectType() = default;
};

} // namespace qf::app
