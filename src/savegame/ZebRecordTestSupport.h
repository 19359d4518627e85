// Test support for the Zeb record: a new game from the published template
// with its string tables, Zeb objects added to its "zebs", saving and
// loading it again, and a game application whose crash count a test sets.
#pragma once

#include "savegame/SaveGameTestSupport.h"
#include "savegame/ZebRecord.h"
#include "game/IGameApplication.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app::test {

// Registered while it lives.
class ZebRecordTestApplication final : public IGameApplication {
public:
    ZebRecordTestApplication() { RegisterApplication(this); }
    ~ZebRecordTestApplication() { DeregisterApplication(this); }

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    bool IsPersistentStateSafeModeDisabled() const override { return m_SafeModeDisabled; }
    int GetCrashCount() const override { return m_CrashCount; }

    int m_CrashCount = 0;
    bool m_SafeModeDisabled = false;
};

class ZebRecordTest : public SaveGameTest {
public:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        m_Game = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Game->IsLoaded());
    }

    SaveGame& Game() { return *m_Game; }

    // The template's player Zeb, the first element of "zebs".
    serialization::Object PlayerZeb() { return m_Game->GetRoot().GetArray("zebs").GetObject(0); }
    ZebRecord PlayerRecord() { return ZebRecord(m_Game.get(), m_Game->GetDatabasePointer(), PlayerZeb()); }

    // A new "Zeb" object with only its id, appended to "zebs".
    serialization::Object NewZeb(const char* id)
    {
        serialization::Database& database = m_Game->GetDatabase();
        serialization::Object zeb = database.CreateObject(database.GetStruct("Zeb"));
        zeb.Set("zebid", Symbol(id));
        serialization::Array zebs = m_Game->GetRoot().GetArray("zebs");
        zebs.Resize(zebs.Size() + 1);
        zebs.Set(zebs.Size() - 1, zeb);
        return zeb;
    }

    static serialization::Object FindZeb(SaveGame& game, const char* id)
    {
        const serialization::Array zebs = game.GetRoot().GetArray("zebs");
        for (int index = 0; index < zebs.Size(); ++index) {
            if (zebs.GetObject(index).Get<Symbol>("zebid", Symbol()) == Symbol(id))
                return zebs.GetObject(index);
        }
        return serialization::Object();
    }

    // The persisted queue's running action and its "arg4".
    static void SetRunningAction(serialization::Object& zeb, const char* action, const char* arg4)
    {
        serialization::Object persistence = zeb.GetOrCreateObject("zeb_persistence");
        serialization::Array queue =
            persistence.GetOrCreateArray("action_queue", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
        serialization::Object running = queue.GetOrCreateObject(0);
        running.Set("actionID", Symbol(action));
        running.Set("arg4", Symbol(arg4));
    }

    // Saves the game and lists it as a new start finds it.
    std::shared_ptr<SaveGame> SaveAndLoad()
    {
        if (!m_Game->Save() || !SaveGame::ReopenSafeSaveFile())
            return nullptr;
        return LoadOne();
    }

private:
    std::shared_ptr<SaveGame> m_Game;
};

} // namespace qf::app::test
