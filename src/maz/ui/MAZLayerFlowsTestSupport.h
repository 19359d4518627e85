// For tests of the character-creation screen's endings and edits: a new
// game from the published template whose player Zeb, Ann Brook, is opened
// on the screen, inserted and set up over the published appearance set as
// the creators' loading screens hand it over; a message-box application that
// also holds the appearance set and records what the screen asks of the
// game; and the telemetry logged meanwhile.
#pragma once

#include "MessageBoxTestSupport.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "ui/StringHelper.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {

// A message-box application that also holds the published appearance set.
class FlowsApplication : public MessageBoxTestApplication {
public:
    FlowsApplication() : MessageBoxTestApplication(true, false)
    {
        m_Factory.AddDatabases();
        // The data updater builds the items with the published repricing.
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }
    MAZModelFactory* GetMAZModelFactory() override { return &m_Factory; }

private:
    MAZModelFactory m_Factory;
};

class MAZLayerFlowsFixture : public testing::Test {
public:
    void SetUp() override
    {
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Save->SetExistence(SaveGame::kMAZCreate);
        m_Zeb = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
        ASSERT_NE(m_Zeb, nullptr);
        m_Zeb->SetFirstName(String(L"Ann"));
        m_Zeb->SetLastName(String(L"Brook"));
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
    }
    void TearDown() override
    {
        zorb::InstallTelemetrySink(nullptr);
        m_Screen.reset();
        m_Stack.reset();
        m_Application.reset();
        VFS::GetVFS()->Clear();
    }

    // The screen in the mode, inserted and set up as the creators' loading
    // screens hand it over.
    MAZLayer& Open(int mode, MAZRandomise randomise = MAZRandomise::kKeep)
    {
        m_Screen.reset();
        m_Stack.reset();
        m_Application.reset();
        m_Application = std::make_unique<FlowsApplication>();
        m_Endings.clear();
        m_SeenBoxes = 0;
        m_Stack = std::make_unique<LayerStack>();
        m_Screen = std::make_shared<MAZLayer>(m_Save, m_Zeb, mode);
        m_Screen->SetRandomise(randomise);
        m_Screen->SetOnAcceptCallback([this] { m_Endings.push_back("accept callback"); });
        m_Screen->SetOnAbandonCallback([this] { m_Endings.push_back("abandon callback"); });
        m_Stack->Push(m_Screen);
        return *m_Screen;
    }
    // The one box queued since the last call; null when there is not
    // exactly one.
    std::shared_ptr<MessageBoxDialog> TakeBox()
    {
        const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = m_Application->Boxes();
        std::shared_ptr<MessageBoxDialog> box = boxes.size() == m_SeenBoxes + 1 ? boxes.back() : nullptr;
        m_SeenBoxes = boxes.size();
        return box;
    }
    // What the application was asked since the screen opened, then the
    // endings' callbacks that ran.
    std::vector<std::string> Asked() const
    {
        std::vector<std::string> asked = m_Application->GetRequests();
        asked.insert(asked.end(), m_Endings.begin(), m_Endings.end());
        return asked;
    }

    std::unique_ptr<FlowsApplication> m_Application;
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<ZebRecord> m_Zeb;
    std::unique_ptr<LayerStack> m_Stack;
    std::shared_ptr<MAZLayer> m_Screen;
    std::vector<std::string> m_Endings;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
    size_t m_SeenBoxes = 0;
};

} // namespace qf::app
