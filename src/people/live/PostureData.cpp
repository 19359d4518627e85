// Reads the posture table and finds the steps of a posture change in it.
#include "people/live/PostureData.h"

#include "people/live/ZebObject.h"
#include "qf/Log.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"

#include <mutex>
#include <set>
#include <string>

namespace qf::app {
namespace {

// AddDatabase binds these names to the table's own "PostureFlags" enum, so a stored flag field is
// turned into the program's Flags values through the names. A flag added to the enum in the header
// needs its name here as well.
serialization::EnumLayout PostureFlagLayout()
{
    serialization::EnumLayout layout;
    layout.AddBit("Male", PostureData::Male);
    layout.AddBit("Female", PostureData::Female);
    layout.AddBit("Infant", PostureData::Infant);
    layout.AddBit("PostureLeft", PostureData::PostureLeft);
    return layout;
}

// A table that does not load is reported once per path: the game loads its
// data again after a resume, and the loss is the same each time.
void ReportPostureTableMissing(const CString& path)
{
    static std::mutex s_Mutex;
    static std::set<std::string> s_Reported;
    {
        // The lookup and the insert happen under one lock, so two threads that fail on the same
        // path cannot both find it new. The lock is released before the line is written.
        const std::lock_guard<std::mutex> lock(s_Mutex);
        if (!s_Reported.insert(path.c_str()).second)
            return;
    }
    log::error.GetStream() << "Posture table did not load, posture changes take their target at once: "
                           << path.c_str() << "\n";
}

// A null person counts as not an infant, so the callers need no check of their own.
bool PostureIsInfant(const ZebObject* person)
{
    return person && person->IsType(Symbol(OBJECT_INFANT));
}

} // namespace

PostureData::PostureData() = default;
PostureData::~PostureData() = default;

PostureData* PostureData::GetInstance()
{
    static PostureData s_Instance;
    return &s_Instance;
}

void PostureData::AddDatabase(const char* path)
{
    // Resetting first means that a failed load leaves no table instead of the previous one. It
    // also has to come before the path is stored, because Reset empties the path; after a failure
    // GetPath still gives the path that was tried.
    Reset();
    m_Path = path ? path : "";
    auto database = std::make_shared<serialization::Database>(m_Path);
    if (!database->IsValid() || !database->GetRoot().IsValid()) {
        ReportPostureTableMissing(m_Path);
        return;
    }
    // The layout is made before the database is kept, so both are set or neither is. ChangePosture
    // relies on this: it tests the database alone and then dereferences the layout.
    m_FlagLayout = std::make_unique<serialization::BoundEnumLayout>(PostureFlagLayout(),
                                                                    database->GetEnum("PostureFlags"));
    m_Database = std::move(database);
}

void PostureData::Reset()
{
    m_Database.reset();
    m_FlagLayout.reset();
    m_Path = "";
}

Symbol PostureData::GetIdleAnimForPosture(const Symbol& posture, int variationFlags) const
{
    const bool female = (variationFlags & Female) != 0;
    // Hugging and kissing are answered before the table is looked at, so their loops also work
    // when no table is held.
    if (posture == Symbol(POSTURE_HUGGING))
        return Symbol(female ? ANIM_HUG_FEMALE_LOOP : ANIM_HUG_MALE_LOOP);
    if (posture == Symbol(POSTURE_KISSING))
        return Symbol(female ? ANIM_KISS_FEMALE_LOOP : ANIM_KISS_MALE_LOOP);
    if (!m_Database)
        return Symbol(ANIM_IDLE);
    // A posture that is not listed gives the empty handle, whose "idle" reads as the empty symbol,
    // and so ends in ANIM_IDLE like a listed posture without an idle.
    const serialization::Object element =
        GetSymbolInArrayData(m_Database->GetRoot().GetArray("postures"), posture, "current_posture");
    const Symbol idle = element.Get<Symbol>("idle", Symbol());
    return idle.IsEmpty() ? Symbol(ANIM_IDLE) : idle;
}

bool PostureData::ChangePosture(PostureTransition& out, const Symbol& current, const Symbol& target,
                                const ZebObject* person, bool male, const ZebObject* partner) const
{
    if (!m_Database)
        return false;
    const serialization::Object element =
        GetSymbolInArrayData(m_Database->GetRoot().GetArray("postures"), current, "current_posture");
    if (!element.IsValid())
        return false;
    const serialization::Object change = GetSymbolInArrayData(element.GetArray("posture_change"), target, "posture");
    if (!change.IsValid())
        return false;
    const serialization::Array steps = change.GetArray("anim_list");
    const int count = steps.Size();
    // The order of "anim_list" is a priority: a step with conditions has to stand before a general
    // one, or it is not reached. The result is written when a step is accepted, so on false the
    // caller's transition is unchanged.
    for (int index = 0; index < count; ++index) {
        const serialization::Object step = steps.GetObject(index);
        if (!CheckAnimationTransition(*m_FlagLayout, step, person, male, partner))
            continue;
        out.m_EndPosture = step.Get<Symbol>("end_posture", Symbol());
        out.m_Anim = step.Get<Symbol>("anim", Symbol());
        out.m_AnimSynced = step.Get<Symbol>("anim_synced", Symbol());
        out.m_PostureEvent = step.Get<Symbol>("posture_event", Symbol());
        return true;
    }
    return false;
}

bool PostureData::CheckAnimationTransition(const serialization::BoundEnumLayout& layout,
                                           const serialization::Object& step, const ZebObject* person, bool male,
                                           const ZebObject* partner)
{
    const int flags = layout.DeserializeBitField(step.Get<int32_t>("flags", 0));
    const int flagsSync = layout.DeserializeBitField(step.Get<int32_t>("flags_sync", 0));
    if ((flags & Female) && male)
        return false;
    if ((flags & Male) && !male)
        return false;
    if ((flags & Infant) && !PostureIsInfant(person))
        return false;
    // A null person fails this condition, whereas a null partner passes the infant condition
    // below.
    if ((flags & PostureLeft) && !(person && person->GetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide)))
        return false;
    if ((flagsSync & Infant) && partner && !PostureIsInfant(partner))
        return false;
    // A step without animation needs neither a person nor a model; one with an animation is
    // refused when the person is null or lacks the clip.
    const Symbol anim = step.Get<Symbol>("anim", Symbol());
    return anim.IsEmpty() || (person && person->HasAnim(anim));
}

serialization::Object PostureData::GetSymbolInArrayData(const serialization::Array& array, const Symbol& symbol,
                                                        const char* key)
{
    const int count = array.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = array.GetObject(index);
        // An element without the key reads as the empty symbol, so looking for an empty symbol
        // finds the first such element.
        if (element.Get<Symbol>(key, Symbol()) == symbol)
            return element;
    }
    return serialization::Object();
}

} // namespace qf::app
