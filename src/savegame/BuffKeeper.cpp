// Running buffs of one Zeb in its saved array.
#include "savegame/BuffKeeper.h"

#include "savegame/Buff.h"
#include "savegame/BuffFactory.h"
#include "savegame/SaveArrayElement.h"
#include "game/Random.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstants.h"

#include <algorithm>
#include <utility>

namespace qf::app {

BuffKeeper::BuffKeeper(const serialization::Array& buffs, const Symbol& zebId) : m_Buffs(buffs), m_ZebID(zebId)
{
    if (HasBuff(SYMBOL_BUFF_STARVING))
        ResetTime(SYMBOL_BUFF_STARVING);
}

int BuffKeeper::FindBuff(const Symbol& id) const
{
    const int count = m_Buffs.Size();
    const serialization::Database* database = m_Buffs.GetDatabase();
    if (count <= 0 || !database)
        return -1;
    // The key's name is found once per search, not once per element; the
    // elements are still read from the array itself, so a change made to it
    // by another path is seen.
    const int name = database->GetCDataIfExists("buffid");
    for (int index = 0; index < count; ++index) {
        Symbol stored;
        m_Buffs.GetObject(index).ReadByNameIndex(name, &stored);
        if (stored == id)
            return index;
    }
    return -1;
}

bool BuffKeeper::HasBuff(const Symbol& id) const
{
    return FindBuff(id) != -1;
}

int32_t BuffKeeper::GetTime(const Symbol& id) const
{
    const int index = FindBuff(id);
    return index == -1 ? -1 : m_Buffs.GetObject(index).Get<int32_t>("time", 0);
}

int32_t BuffKeeper::UpdateTimeBy(const Symbol& id, int32_t milliseconds)
{
    const int index = FindBuff(id);
    if (index == -1)
        return -1;
    serialization::Object element = m_Buffs.GetObject(index);
    // A long-running buff (or a damaged save) must not wrap into a negative time.
    const int64_t sum = int64_t(element.Get<int32_t>("time", 0)) + milliseconds;
    element.Set<int32_t>("time", int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
    return element.Get<int32_t>("time", 0);
}

void BuffKeeper::ResetTime(const Symbol& id)
{
    const int index = FindBuff(id);
    if (index != -1)
        m_Buffs.GetObject(index).Set<int32_t>("time", 0);
}

void BuffKeeper::AddBuff(const Symbol& id)
{
    serialization::Object element = AppendSaveArrayElement(m_Buffs);
    element.Set<Symbol>("buffid", id);
    element.Set<int32_t>("time", 0);
}

void BuffKeeper::RemoveBuff(const Symbol& id)
{
    const int index = FindBuff(id);
    if (index != -1)
        m_Buffs.RemoveAtIndex(index);
}

vnstl::vector<const Buff*> BuffKeeper::GetBuffs() const
{
    vnstl::vector<const Buff*> buffs;
    const BuffFactory* factory = BuffFactory::GetInstance();
    if (!factory)
        return buffs;
    const int count = m_Buffs.Size();
    const serialization::Database* database = m_Buffs.GetDatabase();
    const int name = database ? database->GetCDataIfExists("buffid") : -1;
    for (int index = 0; index < count; ++index) {
        Symbol id;
        m_Buffs.GetObject(index).ReadByNameIndex(name, &id);
        if (int(id) == 0)
            continue;
        if (const Buff* buff = factory->GetBuff(id))
            buffs.push_back(buff);
    }
    return buffs;
}

void BuffKeeper::ClearBuffs()
{
    for (const Buff* buff : GetBuffs())
        RemoveBuff(buff->m_ID);
}

bool BuffKeeper::HasBuffIdleAction() const
{
    const vnstl::vector<const Buff*> buffs = GetBuffs();
    return std::any_of(buffs.begin(), buffs.end(), [](const Buff* buff) { return int(buff->GetIdleAction()) != 0; });
}

Symbol BuffKeeper::GetBuffIdleAction() const
{
    vnstl::vector<const Buff*> buffs = GetBuffs();
    // A uniform shuffle, so that each buff with an idle action is as likely
    // to come first among them.
    const int count = int(buffs.size());
    for (int i = 1; i < count; ++i)
        std::swap(buffs[size_t(i)], buffs[size_t(Random::GetInt(0, i + 1))]);
    for (const Buff* buff : buffs) {
        if (int(buff->GetIdleAction()) != 0)
            return buff->GetIdleAction();
    }
    return Symbol();
}

float BuffKeeper::MotiveModifier(const Symbol&, float change) const
{
    return change;
}

} // namespace qf::app
