// An object type as the layers below the game's definitions reach it: its
// identifier, the type test along its parent chain, and the quality and
// experience factor that actions and phases read. The definitions'
// ObjectType implements it.
#pragma once

#include "qf/String.h"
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
    // The trigger that unlocks the type, its inventory picture and the id of
    // its display name; empty for a type that has none (the collections read
    // them for their items).
    virtual const Symbol& GetUnlockEvent() const { return s_NoSymbol; }
    virtual const CString& GetInventoryIconPath() const { return s_NoPath; }
    virtual Symbol GetDescription() const { return Symbol(); }

private:
    static inline const Symbol s_NoSymbol {};
    static inline const CString s_NoPath {};

protected:
    ~IObjectType() = default;
};

} // namespace qf::app
