// Every buff definition of the shipped buffs database, looked up by id and
// listed for the kind of Zeb that can have them.
#pragma once

#include "savegame/Buff.h"
#include "qf/String.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class BoundEnumLayout;
class Object;
} // namespace qf::serialization

namespace qf::app {

class IObjectType;

class BuffFactory {
public:
    BuffFactory();
    // Clears the instance when it is this factory.
    ~BuffFactory();
    BuffFactory(const BuffFactory&) = delete;
    BuffFactory& operator=(const BuffFactory&) = delete;

    // Adds every buff of the database; one that does not load adds nothing.
    // A buff whose id is empty or already defined is skipped.
    void AddDatabase(const CString& path);
    // The loading steps of AddDatabase. The condition of the struct that
    // `condition` instantiates, with its fields read; null for an object of
    // any other struct or of none.
    static std::unique_ptr<BuffCondition> ParseCondition(const serialization::Object& condition);
    // Adds one buff object unless its id is empty or already defined.
    void AddBuff(const serialization::BoundEnumLayout& flags, const serialization::BoundEnumLayout& events,
                 const serialization::Object& object);

    // The definition, or null.
    const Buff* GetBuff(const Symbol& id) const;
    // The buffs Zebs of the type can have, in the order they were defined:
    // those of a Zeb type the type is of, and for a tween those of adults.
    vnstl::vector<const Buff*> GetBuffsFor(const IObjectType* type) const;
    // A number no other factory of the process had, which changes whenever
    // a buff is added: a caller that keeps what GetBuffsFor gave for a type
    // asks again once it changes.
    uint64_t GetSerial() const { return m_Serial; }

    // The program's buff flag names and bits.
    const serialization::EnumLayout& GetFlagLayout() const { return m_FlagLayout; }

    // The game's buff factory; null until the game's data loading (or a
    // test) installs one.
    static BuffFactory* m_Instance;
    static BuffFactory* GetInstance() { return m_Instance; }

private:
    vnstl::hash_map<Symbol, Buff*> m_Buffs;
    // The buffs in definition order; they own their conditions and modifiers.
    vnstl::vector<std::unique_ptr<Buff>> m_Order;
    serialization::EnumLayout m_FlagLayout;
    uint64_t m_Serial;
};

} // namespace qf::app
