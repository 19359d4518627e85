// Loading the buffs database and choosing the buffs of a kind of Zeb.
#include "savegame/BuffFactory.h"

#include "savegame/StoredModifier.h"
#include "definitions/IObjectType.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"

#include <array>
#include <atomic>
#include <cstring>

namespace qf::app {

// Turns the records of a buffs database into Buff objects and answers which of them a kind of Zeb
// can have. AddDatabase ties the stored enum names to the program's values, then hands the records
// one by one to AddBuff, which uses ParseCondition for the start and end conditions. A finished
// buff sits in two members: m_Order owns it and keeps the definition order, m_Buffs points to it
// by id. Both must change together, and m_Serial with them, because callers compare it to learn
// that an earlier GetBuffsFor result is out of date.
BuffFactory* BuffFactory::m_Instance = nullptr;

namespace {

// Serials for every factory of the process, never given twice.
uint64_t BuffFactoryTakeSerial()
{
    // The count starts at 1, so 0 is not a serial a new factory gets. Relaxed order is enough,
    // since only the uniqueness of the number matters and no other data is published through it.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

BuffFactory::BuffFactory() : m_Serial(BuffFactoryTakeSerial())
{
    // These names are matched against the names in the stored BuffFlag enum, so they must be
    // spelled as the data spells them.
    m_FlagLayout.AddBit("Positive", Buff::Positive);
    m_FlagLayout.AddBit("MustTimeout", Buff::MustTimeout);
    m_FlagLayout.AddBit("Event", Buff::Event);
    m_FlagLayout.AddBit("ChainTarget", Buff::ChainTarget);
}

BuffFactory::~BuffFactory()
{
    // Another factory may have been installed since, and destroying this one must leave that
    // pointer alone.
    if (m_Instance == this)
        m_Instance = nullptr;
}

void BuffFactory::AddDatabase(const CString& path)
{
    serialization::Database database(path);
    if (!database.IsValid())
        return;
    const serialization::BoundEnumLayout flags(m_FlagLayout, database.GetEnum("BuffFlag"));
    // Buffs keep only the modifiers that change needs.
    const serialization::BoundEnumLayout events(
        MakeModifierEventLayout({ModifierData::MotiveIncrease, ModifierData::MotiveDecrease, ModifierData::Arbitrary}),
        database.GetEnum("EventType"));
    const serialization::Array buffs = database.GetRoot().GetArray("buffs");
    const int count = buffs.Size();
    for (int index = 0; index < count; ++index)
        AddBuff(flags, events, buffs.GetObject(index));
}

std::unique_ptr<BuffCondition> BuffFactory::ParseCondition(const serialization::Object& condition)
{
    const char* kind = condition.GetStruct().GetName();
    // An object without a struct has no name, and strcmp must not be given null.
    if (!kind)
        return nullptr;
    if (std::strcmp(kind, "Event") == 0)
        return std::make_unique<Buff::EventCondition>(condition.Get<Symbol>("eventid"));
    if (std::strcmp(kind, "Motive") == 0)
        return std::make_unique<Buff::MotiveCondition>(condition.Get<Symbol>("motiveid"),
                                                       condition.Get<float>("level", 0.0f));
    if (std::strcmp(kind, "HasTrait") == 0)
        return std::make_unique<Buff::HasTraitCondition>(condition.Get<Symbol>("traitid"));
    if (std::strcmp(kind, "IsOutside") == 0)
        return std::make_unique<Buff::IsOutsideCondition>();
    if (std::strcmp(kind, "MotiveAverage") == 0)
        return std::make_unique<Buff::MotiveAverageCondition>(condition.Get<float>("level", 0.0f));
    if (std::strcmp(kind, "MotiveModifier") == 0)
        return std::make_unique<Buff::MotiveModifierCondition>(condition.Get<float>("level", 0.0f));
    return nullptr;
}

void BuffFactory::AddBuff(const serialization::BoundEnumLayout& flags, const serialization::BoundEnumLayout& events,
                          const serialization::Object& object)
{
    const Symbol id = object.Get<Symbol>("buffid");
    // Checked before anything is built, so a repeated id leaves the first definition and the
    // serial as they were.
    if (int(id) == 0 || m_Buffs.find(id) != m_Buffs.end())
        return;
    auto buff = std::make_unique<Buff>();
    buff->m_ID = id;
    buff->m_Name = object.Get<Symbol>("name");
    buff->m_Description = object.Get<Symbol>("description");
    buff->m_IconPath = object.Get<CString>("icon_path");
    buff->m_ZebType = object.Get<Symbol>("zebtypeid");
    buff->m_TimeoutChain = object.Get<Symbol>("timeoutChain");
    // The data stores whole seconds: 90 becomes a TimeValue of 90000 milliseconds.
    buff->m_Timeout = TimeValue(object.Get<int32_t>("timeout", 0), Denomination::kSeconds);
    buff->m_MotiveScore = object.Get<int32_t>("motive_score", 0);
    buff->m_Flags = flags.DeserializeBitField(object.Get<int32_t>("flags", 0));
    buff->m_TriggerEvent = object.Get<Symbol>("trigger_event");

    const serialization::Array starts = object.GetArray("startConditions");
    const int startCount = starts.Size();
    for (int index = 0; index < startCount; ++index)
        buff->AddStartCondition(ParseCondition(starts.GetObject(index)));

    const serialization::Array effects = object.GetArray("effects");
    const int effectCount = effects.Size();
    for (int index = 0; index < effectCount; ++index) {
        const serialization::Object effect = effects.GetObject(index);
        const Symbol idleAction = effect.Get<Symbol>("actionid");
        // An effect that names an action sets the idle action and is not read as a modifier. With
        // several such effects the last one stays.
        if (int(idleAction) != 0) {
            buff->m_IdleAction = idleAction;
            continue;
        }
        buff->AddModifier(ReadStoredModifier(effect, events));
    }

    const serialization::Array excludes = object.GetArray("excludes");
    const int excludeCount = excludes.Size();
    for (int index = 0; index < excludeCount; ++index)
        buff->m_Excludes.push_back(excludes.Get<Symbol>(index));

    const serialization::Array ends = object.GetArray("endConditions");
    const int endCount = ends.Size();
    for (int index = 0; index < endCount; ++index)
        buff->AddEndCondition(ParseCondition(ends.GetObject(index)));

    // The raw pointer is taken before the move below, which leaves the local pointer null. It
    // stays valid when m_Order grows, because only the owning pointers move, not the buffs.
    m_Buffs.emplace(id, buff.get());
    m_Order.push_back(std::move(buff));
    m_Serial = BuffFactoryTakeSerial();
}

const Buff* BuffFactory::GetBuff(const Symbol& id) const
{
    const auto found = m_Buffs.find(id);
    return found == m_Buffs.end() ? nullptr : found->second;
}

vnstl::vector<const Buff*> BuffFactory::GetBuffsFor(const IObjectType* type) const
{
    vnstl::vector<const Buff*> buffs;
    if (!type)
        return buffs;
    // Room for every buff is an upper bound, so the loop below does not reallocate.
    buffs.reserve(m_Order.size());
    // Asked once ahead of the loop. It lets a tween, or a type derived from it, also receive the
    // buffs whose kind is exactly the adult Zeb.
    const bool isTween = type->IsType(SYMBOL_OBJECT_TWEEN);
    // The buffs name a few kinds of Zeb, asked every game tick: each kind
    // is asked of the type once per call.
    struct Answer {
        Symbol m_Kind;
        bool m_Is;
    };
    std::array<Answer, 8> answers;
    size_t answered = 0;
    const auto isKind = [&](const Symbol& kind) {
        for (size_t i = 0; i < answered; ++i)
            if (answers[i].m_Kind == kind)
                return answers[i].m_Is;
        const bool is = type->IsType(kind);
        // Once eight kinds are remembered, a ninth is still answered correctly but asked of the
        // type again for each buff that names it.
        if (answered < answers.size())
            answers[answered++] = Answer{kind, is};
        return is;
    };
    for (const auto& buff : m_Order) {
        if (isKind(buff->m_ZebType) || (isTween && buff->m_ZebType == SYMBOL_OBJECT_ADULT_ZEB))
            buffs.push_back(buff.get());
    }
    return buffs;
}

} // namespace qf::app
