// Test support: the shipped definitions and data tables loaded as the game
// loads them, for one test's life; afterwards the singletons that the load
// made are released and the ones before it come back, so that later tests of
// the process start without them.
#pragma once

#include "savegame/BuffFactory.h"
#include "savegame/CareerFactory.h"
#include "savegame/DayData.h"
#include "savegame/GameDefinitions.h"
#include "savegame/LocationData.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/RelationshipData.h"
#include "savegame/SurfaceData.h"
#include "savegame/TraitData.h"
#include "data/HouseTemplateData.h"
#include "data/MetascoreData.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/BuildableLotData.h"
#include "goals/Collectibles.h"
#include "savegame/GoalFactory.h"
#include "sound/AudioData.h"

#include <functional>
#include <vector>

namespace qf::app::test {

// The chat selection table and the town value rewards are kept in storage
// of their own for the process and stay loaded.
class ScopedGameDefinitions {
public:
    ScopedGameDefinitions()
    {
        m_PreviousServices = GetActionServices();
        // In the order the load makes them, so that they go in reverse.
        Track(LocationData::m_Instance);
        Track(ActionFactory::m_Instance);
        Track(ObjectFactory::m_Instance);
        Track(RelationshipData::m_Instance);
        if (!SurfaceData::GetSurfaceData())
            m_Releases.push_back([] { delete SurfaceData::GetSurfaceData(); });
        Track(CareerFactory::m_Instance);
        Track(HouseTemplateData::m_Instance);
        Track(Collectibles::m_Instance);
        Track(GoalFactory::m_Instance);
        Track(TraitData::m_Instance);
        Track(MotiveFactory::m_Instance);
        Track(BuffFactory::m_Instance);
        Track(DayData::m_Instance);
        Track(MetascoreData::m_Instance);
        Track(BuildableLotData::m_Instance);
        Track(AudioData::m_Instance);
        CreateGameDefinitions();
    }

    ~ScopedGameDefinitions()
    {
        for (auto release = m_Releases.rbegin(); release != m_Releases.rend(); ++release)
            (*release)();
        InstallActionServices(m_PreviousServices);
    }

    ScopedGameDefinitions(const ScopedGameDefinitions&) = delete;
    ScopedGameDefinitions& operator=(const ScopedGameDefinitions&) = delete;

private:
    // Releases what the load puts in `instance` and puts back what was there.
    template <typename T>
    void Track(T*& instance)
    {
        T* previous = instance;
        m_Releases.push_back([&instance, previous] {
            T* made = instance;
            if (made == previous)
                return;
            instance = previous;
            delete made;
        });
    }

    ActionServices m_PreviousServices;
    std::vector<std::function<void()>> m_Releases;
};

} // namespace qf::app::test
