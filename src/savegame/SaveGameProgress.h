// The player's progress values and currencies: the level, the XP and the
// three currencies, stored scrambled with the key of the synchronization
// value; their limits, the XP curve's level-up rule and the renewal of the
// scramble key.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qf::serialization {
class Database;
class Object;
} // namespace qf::serialization

namespace qf::app {

class SaveGameGoals;
class SaveGameTelemetry;
struct CurrencyValue;

class SaveGameProgress {
public:
    // `database` is the save game's own pointer, so the view follows it when
    // the save rebuilds its database. Changes with a source are reported to
    // `telemetry`; a fall below the goal autocompletion cost is recorded in
    // `goals`.
    SaveGameProgress(const std::shared_ptr<serialization::Database>& database, SaveGameTelemetry& telemetry,
                     SaveGameGoals& goals)
        : m_Database(database), m_Telemetry(telemetry), m_Goals(goals)
    {
    }

    // Readers: each unscrambles its field with the current key; an absent
    // field reads 0.
    int GetMetascoreLevel() const;
    int GetMetascoreXP() const;
    int GetMoney() const;
    int GetLifestylePoints() const;
    int GetCurrency3() const;
    // The XP needed to leave `level`: the curve's amount, or 99999999 when the
    // level is not 0 and the curve has no amount for it.
    int GetXPRequiredForLevel(int level) const;
    int GetXPRequiredForNextLevel() const;
    // Whether the level has reached the number of levels of the curve.
    bool IsLevelMaxed() const;
    // "metascore"."xp_ratio_for_purchases" (0.01 when absent) and
    // "xp_ratio_curve_factor" (1.0 when absent).
    float GetPurchaseToXPRatio() const;
    float GetPurchaseToXPCurveRatio() const;
    bool HasSufficientFunds(int zebcoins, int lifestylePoints) const;
    // True for a price without any positive amount; otherwise whether the
    // Zebcoins and lifestyle points cover it. The third currency is never
    // compared.
    bool HasEnoughCurrency(const CurrencyValue& price) const;

    // Setters: write the value as it is, without limits or telemetry.
    void SetMetascoreLevel(int level);
    void SetMoney(int zebcoins);
    void SetCurrency3(int amount);
    // Also records the time when the balance falls below the goal
    // autocompletion cost.
    void SetLifestylePoints(int lifestylePoints);

    // Adjusters: add in 64 bits, held to the 32-bit range, then to each
    // value's limits (Zebcoins 0 to 100000000, the others not below 0). The
    // variants with a source report the change; the others report nothing.
    void AdjustMoneyNoTelemetry(int delta);
    void AdjustMoney(int delta, const std::wstring& source);
    void AdjustLifestylePointsNoTelemetry(int delta);
    void AdjustLifestylePoints(int delta, const std::wstring& source);
    void AdjustCurrency3NoTelemetry(int delta);
    void AdjustCurrency3(int delta, const std::wstring& source);
    // Zebcoins and lifestyle points of `amount`; its third currency is
    // neither added nor charged.
    void AdjustCurrencyNoTelemetry(const CurrencyValue& amount);
    void AdjustCurrency(const CurrencyValue& amount, const std::wstring& source);
    // Adds XP while metascore is enabled, raising as many levels as the XP
    // covers (each reported) up to the end of the curve.
    void AdjustMetascoreXPNoTelemetry(int delta);
    void AdjustMetascoreXP(int delta, const std::wstring& source);

    bool IsMetascoreEnabled() const { return m_MetascoreEnabled; }
    void EnableMetascore(bool enabled) { m_MetascoreEnabled = enabled; }
    // The levelled-up flag, cleared when `clear` is true.
    bool CheckLevelUp(bool clear)
    {
        const bool levelledUp = m_LevelledUp;
        if (clear)
            m_LevelledUp = false;
        return levelledUp;
    }
    // The level-up offer flag; cleared by the call.
    bool CheckLevelUpOfferPending();
    void DEBUG_SetLevelledUp(bool levelledUp) { m_LevelledUp = levelledUp; }
    // A session's start: no level-up pending, metascore enabled.
    void StartSession();
    // Puts right what a loaded save may hold outside the limits the
    // adjusters keep: Zebcoins outside 0 to 100000000, and experience,
    // lifestyle points or the third currency below 0, are held to them.
    // `repaired` hears of each: its name, the value held and the value kept.
    void RepairLoadedValues(const std::function<void(const char*, int, int)>& repaired);

    // The key the five values are scrambled with; 0 in a save without one.
    uint32_t GetSynchronizationValue() const { return m_SynchronizationValue; }
    // Adopts the key stored in the save, without re-keying anything.
    void SetSynchronizationValue(uint32_t value) { m_SynchronizationValue = value; }
    // Draws a new non-zero synchronization value from the C library's rand
    // and re-keys the five fields; their values do not change.
    void UpdateSynchronizationValue();
    // Writes level 1 and 0 for the XP and the currencies plainly.
    void ResetObfuscatedValues();

private:
    // Re-keys field `name` of `object` from the current key to that of
    // `synchronizationValue`; an absent field stays absent.
    void UpdateValueForNewSynchronization(serialization::Object object, const char* name,
                                          uint32_t synchronizationValue);
    serialization::Object FindProgressObject(const char* name) const;
    int ReadProgressValue(const char* objectName, const char* name) const;
    void WriteProgressValue(const char* objectName, const char* name, int value);

    const std::shared_ptr<serialization::Database>& m_Database;
    SaveGameTelemetry& m_Telemetry;
    SaveGameGoals& m_Goals;
    uint32_t m_SynchronizationValue = 0;
    bool m_MetascoreEnabled = false;
    bool m_LevelledUp = false;
    bool m_LevelUpOfferPending = false;
};

} // namespace qf::app
