// Test support for what a person's gains and costs show: the floating values
// the icon layer is asked for, the texts the telemetry is given, and the
// application side a lot of paying and earning people runs in.
#pragma once

#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "data/MealFactory.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "worldview/ui/IconLayer.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qf::app::test {

// The floating values shown, as "money:-5", "lsp:3", "xp:7" or "skill:0.5".
class ValueIconsRecorder final : public IconLayer {
public:
    void AddMoneyEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Shown.push_back("money:" + std::to_string(amount));
    }
    void AddLifeStylePointEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Shown.push_back("lsp:" + std::to_string(amount));
    }
    void AddXPEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Shown.push_back("xp:" + std::to_string(amount));
    }
    void AddHobbySkillEffect(const MapObject*, const Vectormath::Aos::Point3&, float amount, int) override
    {
        m_Shown.push_back("skill:" + std::to_string(amount).substr(0, 4));
    }
    std::vector<std::string> m_Shown;
};

// The texts the telemetry is given while the recorder lives.
class TelemetryTextRecorder {
public:
    TelemetryTextRecorder()
    {
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Texts.push_back(event.m_Value2);
        });
    }
    ~TelemetryTextRecorder() { zorb::InstallTelemetrySink(nullptr); }
    TelemetryTextRecorder(const TelemetryTextRecorder&) = delete;
    TelemetryTextRecorder& operator=(const TelemetryTextRecorder&) = delete;

    std::vector<std::wstring> Texts() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Texts;
    }
    bool Heard(const std::wstring& text) const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return std::find(m_Texts.begin(), m_Texts.end(), text) != m_Texts.end();
    }
    bool Silent() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Texts.empty();
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::wstring> m_Texts;
};

// The application side of a lot whose people pay and earn: the engine
// holding the save (with an empty inventory) and the scene, the message
// boxes, the floating values shown, the sounds played and the meals known.
class ValueTestApp {
protected:
    void OpenApp(ISceneGame& scene)
    {
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&scene);
        serialization::Object root = m_Save->GetRoot();
        const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
        m_Save->GetInventory() =
            Inventory(root.GetOrCreateArray("inventory", objects, 0), root.GetOrCreateArray("clothing", objects, 0));
        auto icons = std::make_unique<ValueIconsRecorder>();
        m_Icons = icons.get();
        m_GameLayer.SetIconLayer(std::move(icons));
        m_MealsBefore = MealFactory::m_Instance;
        MealFactory::m_Instance = &m_Meals;
    }
    void CloseApp()
    {
        MealFactory::m_Instance = m_MealsBefore;
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    // Texts show their marked string ids.
    MessageBoxTestApplication m_App{true, true};
    GameLayer m_GameLayer;
    ValueIconsRecorder* m_Icons = nullptr;
    sound::RecordingSoundManager m_Sounds;
    MealFactory m_Meals;
    MealFactory* m_MealsBefore = nullptr;
};

} // namespace qf::app::test
