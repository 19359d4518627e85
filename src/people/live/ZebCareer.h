// A person's career: when it may or should go to work, being at work
// (walked there or sent while away), the end of a work day with pay,
// experience and promotion, joining, leaving and changing levels, the
// promotion dialog's layout and the choice of a career, competing at the
// record venue, and dressing for work and back. The career and its progress
// are kept in the person's record; this holds the steps.
#pragma once

#include "game/TimeValue.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class MAZDescription;
class MapObject;
class ZebObject;
class ZebRecord;

class ZebCareer {
public:
    // The person is reached through its public members only.
    explicit ZebCareer(ZebObject& person);

    // When to go to work: one of the person's kWorkTime flags.
    int GetTimeFlags() const;
    bool HasWorkedToday() const;
    bool CanGotoWork() const;
    bool GoToWorkMessageNeeded();
    bool IsGoToWorkMessageAllowed();
    void GotoWorkMessageShown();
    TimeValue GetWorkDuration(const Symbol& career) const;
    Symbol GetWorkAction() const;
    bool IsPlaceForWork(const MapObject* object) const;
    bool IsWorking() const;
    bool IsCompeting() const;

    // At work.
    void PerformPhaseWork(bool force);
    void SetupBeingAtWork();
    void PerformPhaseWorkEnd();
    void CareerDayWorked();
    bool CareerPassNextLevelRequirements() const;

    // Joining, leaving, promotion and demotion.
    void SetCareer(const Symbol& career, int level, int optionalStartTimeIndex);
    void LoseJob();
    CString GetCareerDemotionLayout() const;
    CString GetCareerPromotionLayout(const Symbol& careerOrHobby) const;
    // Offers the person the careers open to it; a person at work gets its
    // action progress panel instead.
    static void StartCareerSelection(ZebObject* zeb);

    // Competing at the record venue.
    void SetupBeingAtWorldRecordCenter();
    void PerformPhaseCompeteEnd();

    // Work clothes.
    void SetWearingWorkClothes(bool on);
    bool IsWearingWorkClothes() const;
    bool GetWorkOutfit(MAZDescription& description, bool& isFullOutfit) const;
    void PutOnWorkClothes();
    void PutOnHomeClothes();

private:
    // The person's record; null for a person without one.
    ZebRecord* Record() const;

    ZebObject& m_Person;
};

} // namespace qf::app
