// One level of a career or hobby: pay, experience, work hours and days, the
// work outfit, and what promotion to the next level asks.
#pragma once

#include "savegame/CareerRequirement.h"
#include "savegame/TimeRange.h"
#include "maz/MAZDescription.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class Career;

class CareerLevel {
public:
    // The program values of "CareerFlag"; the low seven bits are work days.
    enum Flag : int32_t {
        Mon = 1,
        Tue = 2,
        Wed = 4,
        Thu = 8,
        Fri = 16,
        Sat = 32,
        Sun = 64,
        DiscountedMeals = 256,
    };
    static constexpr int32_t kDayFlagMask = 0x7F;

    // An empty level: every getter gives its default.
    CareerLevel() = default;
    CareerLevel(const serialization::Object& entry, const Career* career) : m_Entry(entry), m_Career(career) {}

    int GetIncome() const { return m_Entry.Get<int32_t>("income", 0); }
    int GetXP() const { return m_Entry.Get<int32_t>("xp", 0); }
    // As stored, HHMM.
    int GetHoursStart() const { return m_Entry.Get<int32_t>("hours_start", 0); }
    int GetHoursEnd() const { return m_Entry.Get<int32_t>("hours_end", 0); }
    // Minutes after midnight: the career's optional time range of that index
    // when it has one, else the level's own hours.
    int GetHoursStart(int rangeIndex) const;
    int GetHoursEnd(int rangeIndex) const;
    // The flags as stored.
    int GetFlags() const { return m_Entry.Get<int32_t>("flags", 0); }
    int GetDayFlags() const { return GetFlags() & kDayFlagMask; }
    float GetAttendanceRate() const { return m_Entry.Get<float>("attendance_rate", 0.0f); }
    float GetSkillRate() const { return m_Entry.Get<float>("skill_rate", 0.0f); }
    Symbol GetDescription() const { return m_Entry.Get<Symbol>("description", Symbol()); }
    CString GetFacebookIcon() const { return m_Entry.Get<CString>("facebook_icon", CString()); }
    Symbol GetUnlockEvent() const { return m_Entry.Get<Symbol>("unlock_event", Symbol()); }
    int GetUnlockZebcoinsFallback() const { return m_Entry.Get<int32_t>("unlock_zebcoins_fallback", 0); }
    int GetUnlockLPFallback() const { return m_Entry.Get<int32_t>("unlock_lp_fallback", 0); }
    int GetUnlockTVFallback() const { return m_Entry.Get<int32_t>("unlock_tv_fallback", 0); }
    int GetUnlockXPFallback() const { return m_Entry.Get<int32_t>("unlock_xp_fallback", 0); }

    int GetRequirementCount() const;
    // An empty requirement outside the list.
    CareerRequirement GetRequirement(int index) const;
    // The work clothes: "name" on torso, legs and feet (and hair when
    // "has_hair"), with their colours and effects.
    MAZDescription GetOutfit() const;

    // HHMM as minutes after midnight.
    static int MinutesFromHHMM(int32_t value);

private:
    // The range's edge when the career has that range, else the level's hours.
    int GetHoursInMinutes(int rangeIndex, int32_t TimeRange::*edge, int32_t levelHours) const;

    serialization::Object m_Entry;
    const Career* m_Career = nullptr;
};

} // namespace qf::app
