// The two row set-ups of the program: a Zeb's job and a Zeb's hobby, as the
// career rows read them.
#include "worldview/ui/CareerItemSetup.h"

#include "definitions/Action.h"
#include "goals/Collectibles.h"
#include "goals/Hobby.h"
#include "people/IZebObject.h"
#include "savegame/Career.h"
#include "savegame/CareerLevel.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

#include <algorithm>

namespace qf::app {
namespace {

// Answers a career row's questions about a Zeb from its save record, in one variant for jobs and
// one for hobbies. RecordOf folds a null Zeb and a Zeb without a record into a single null, so
// getters that need the record test once and fall back to a neutral answer such as null, 0, false
// or -1. Nothing is cached: each call reads the Zeb again, and GetProgress adds a preview of the
// running action to the stored value.
const ZebRecord* RecordOf(const IZebObject* zeb)
{
    return zeb != nullptr ? zeb->GetZebRecord() : nullptr;
}

} // namespace

// Without state of their own, these can serve all rows at once; callers get references to them, so
// they have to last as long as the program.
const CareerItemSetupForCareer CareerItemSetupForCareer::s_Instance;
const CareerItemSetupForHobby CareerItemSetupForHobby::s_Instance;

// ---- careers ----

const Career* CareerItemSetupForCareer::GetCareerObject(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr ? record->GetCareer() : nullptr;
}

int CareerItemSetupForCareer::GetCareerLevel(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr ? record->GetCareerLevel() : 0;
}

bool CareerItemSetupForCareer::IsMaxed(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr && record->IsCareerMaxed(record->GetCareerID());
}

float CareerItemSetupForCareer::GetProgress(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    // A record implies a Zeb, so past this test zeb is used without a null check of its own.
    if (record == nullptr)
        return 0.0f;
    float progress = record->GetCareerLevelProgress();
    const Career* career = record->GetCareer();
    // While the Zeb studies, the bar previews what the running study adds.
    if (zeb->IsLearning() && career != nullptr) {
        // Example: stored progress 0.4, rate 0.2, action half done and factor 1.5 give 0.4 + 0.2 *
        // 0.5 * 1.5 = 0.55. From 0.95 the sum would be 1.1, which the cap holds at a full bar.
        // Only the returned value changes, not the record.
        const float rate = career->GetLevel(record->GetCareerLevel()).GetSkillRate();
        progress = std::min(1.0f, progress + rate * zeb->GetCurrentActionCompletionPercentage(0) *
                                                 record->GetSkillRateFactor());
    }
    return progress;
}

int CareerItemSetupForCareer::GetOptionalStartTimeIndex(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr ? record->GetOptionalStartTimeIndex() : -1;
}

String CareerItemSetupForCareer::GetDescription(const IZebObject* zeb) const
{
    const Career* career = GetCareerObject(zeb);
    // Without a career the lookup still runs, with the default symbol, so the caller gets whatever
    // string the helper returns for that.
    return StringHelper::GetInstance().GetLocalizedString(career != nullptr ? career->GetDescription() : Symbol());
}

CString CareerItemSetupForCareer::GetIconOverride(const IZebObject*) const
{
    return CString();
}

Symbol CareerItemSetupForCareer::GetUnemployedTextId(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    // Compares the exact type: only OBJECT_TWEEN itself gets the school text, and a missing record
    // falls to the unemployed one.
    const bool tween = record != nullptr && record->GetObjectType() == Symbol(OBJECT_TWEEN);
    return Symbol(tween ? "STRING_CAREER_NOT_ENROLLED_SCHOOL" : "STRING_CAREER_UNEMPLOYED");
}

// ---- hobbies ----

const Career* CareerItemSetupForHobby::GetCareerObject(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    // GetCareer delivers its result through this reference, so it starts as null to have a defined
    // value when there is no record.
    const Career* career = nullptr;
    if (record != nullptr)
        record->GetCurrentHobby().GetCareer(career);
    return career;
}

int CareerItemSetupForHobby::GetCareerLevel(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr ? record->GetCurrentHobby().GetCurrentLevel() : 0;
}

bool CareerItemSetupForHobby::IsMaxed(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr && record->GetCurrentHobby().IsMaxed();
}

float CareerItemSetupForHobby::GetProgress(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    if (record == nullptr)
        return 0.0f;
    const Hobby hobby = record->GetCurrentHobby();
    float progress = hobby.GetProgress();
    // Training alone is not enough for a preview: the action names the hobby being learned, so
    // without one the stored progress stands.
    const Action* action = zeb->GetAction();
    if (zeb->IsHobbyTraining() && action != nullptr) {
        // Projects the hobby to where the action's completed part would take it. Example: at level
        // 2 with 0.9, a projection of level 3 with 0.1 shows a full bar, where the bare 0.1 would
        // make it drop back. A projection that stays on the level, or is for another hobby, is
        // shown as its own progress.
        const Hobby::NextState next = hobby.GetNextState(
            action->GetLearningHobby(), zeb->GetCurrentActionCompletionPercentage(0), record->GetSkillRateFactor());
        // A level-up on the way fills the bar.
        if (next.m_Hobby == hobby.GetID() && next.m_Level > hobby.GetCurrentLevel())
            progress = 1.0f;
        else
            progress = next.m_Progress;
    }
    // The cap also covers stored progress when no training is running.
    return std::min(1.0f, progress);
}

int CareerItemSetupForHobby::GetOptionalStartTimeIndex(const IZebObject*) const
{
    // The hobby variant has no shift to offer, so it gives the "none" value whatever the Zeb.
    return -1;
}

String CareerItemSetupForHobby::GetDescription(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr ? record->GetCurrentHobby().GetDescription()
                             : StringHelper::GetInstance().GetLocalizedString(Symbol());
}

CString CareerItemSetupForHobby::GetIconOverride(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    return record != nullptr ? record->GetCurrentHobby().GetIconFilename() : CString();
}

Symbol CareerItemSetupForHobby::GetUnemployedTextId(const IZebObject*) const
{
    return Symbol("STRING_TWEEN_NO_HOBBY");
}

Symbol CareerItemSetupForHobby::GetTimedEventCondition(const IZebObject* zeb) const
{
    const ZebRecord* record = RecordOf(zeb);
    const Collectibles* collectibles = Collectibles::GetInstance();
    if (record == nullptr || collectibles == nullptr)
        return Symbol();
    // The hobby's id doubles as the collection's key; a hobby with no valid collection gives the
    // default symbol, the same as no record or no Collectibles instance.
    const Collection collection = collectibles->GetCollection(record->GetCurrentHobby().GetID());
    return collection.IsValid() ? collection.GetID() : Symbol();
}

} // namespace qf::app
