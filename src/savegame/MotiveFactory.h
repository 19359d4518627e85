// The motive definitions, the level thresholds and the drain bands of the
// "motives" data set, reloaded in place when a content update brings a newer
// file; definitions handed out stay valid across reloads.
#pragma once

#include "savegame/Motive.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class MotiveKeeper;

class MotiveFactory final : public Updatable {
public:
    // The data set the motives come from.
    static const char* const kDataSetName;

    // How much faster or slower needs drain for town populations from start
    // up to, not including, end.
    struct DrainAdjustment {
        int32_t m_Start = 0;
        int32_t m_End = 0;
        float m_Value = 1.0f;
    };

    // Registers the factory as the owner of "motives".
    MotiveFactory();
    // Gives up the registration and the instance when they are this factory's.
    ~MotiveFactory();
    MotiveFactory(const MotiveFactory&) = delete;
    MotiveFactory& operator=(const MotiveFactory&) = delete;

    // Reloads everything from the file; one that does not load changes nothing.
    void ApplyDatabaseUpdate(const CString& path) override;

    // The definition of the motive, or null.
    const Motive* getMotive(const Symbol& motive) const;
    // Every definition, in file order.
    vnstl::vector<const Motive*> GetMotives() const;
    // The factor of the first band holding the count; 1 when none does.
    float GetMotiveDrainAdjustment(int count) const;
    // Gives the keeper, at `level`, every motive that decays for the type.
    void InitializeKeeper(MotiveKeeper& keeper, const Symbol& typeId, float level) const;

    const vnstl::vector<DrainAdjustment>& GetDrainAdjustments() const { return m_DrainAdjustments; }

    // The level thresholds; "highest" is also the top of every level.
    float m_Highest = 0.0f;
    float m_High = 0.0f;
    float m_Low = 0.0f;
    float m_Danger = 0.0f;

    // The game's motive factory; null until the game's data loading (or a
    // test) installs one.
    static MotiveFactory* m_Instance;
    static MotiveFactory* GetInstance() { return m_Instance; }

private:
    vnstl::hash_map<Symbol, const Motive*> m_Motives;
    // The ids of the current definitions in file order, for a stable listing.
    vnstl::vector<Symbol> m_Order;
    vnstl::vector<DrainAdjustment> m_DrainAdjustments;
    // Every definition ever loaded: motive lists of existing Zebs point at
    // definitions of earlier loads.
    vnstl::vector<std::unique_ptr<Motive>> m_AllMotives;
};

} // namespace qf::app
