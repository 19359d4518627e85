// A new game's first Zeb made on the character-creation screen as a player
// makes it: a new hairstyle, a part bought, a first name typed into the
// host's field up to its length and a letter past it, and the accept. The
// save read back from its file holds the Zeb's looks and names, what the
// part cost, the part itself and the running game.
#include "maz/ui/MAZLayer.h"

#include "MessageBoxTestSupport.h"
#include "TestSupport.h"
#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZWidget.h"
#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/BufferedEventListener.h"
#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "savegame/Inventory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "toolkit/TextInputEventRelay.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/model/MAZModelAssembly.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// The game application as a new game's screen reaches it: the published
// appearance set, layouts and strings, and the standard dialogs, with the
// game's requests recorded.
class NewGameApplication final : public MessageBoxTestApplication {
public:
    NewGameApplication()
        : MessageBoxTestApplication({ { "MAZ", &UILayoutFactory::CreateWidgetOfType<MAZWidget> },
                                      { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                      { "TextInput", &UILayoutFactory::CreateWidgetOfType<TextInputWidget> },
                                      { "MenuMTXCurrency", &UILayoutFactory::CreateWidgetOfType<MenuMTXCurrencyWidget> } },
                                    false)
        , m_Factory(&m_Cache)
    {
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
        MAZModelAssembly::Install(m_Factory);
    }
    MAZModelFactory* GetMAZModelFactory() override { return &m_Factory; }
    qf::m3g::ObjectCache* GetObjectCache() const override { return const_cast<qf::m3g::ObjectCache*>(&m_Cache); }

private:
    qf::m3g::ObjectCache m_Cache;
    MAZModelFactory m_Factory;
};

class MAZLayerNewGameTest : public testing::Test {
public:
    void SetUp() override
    {
        const std::string root = zt::MakeTempDir("maz-new-game");
        std::filesystem::create_directories(root + "/savegames");
        std::filesystem::create_directories(root + "/tmp");
        VFS* vfs = VFS::GetVFS();
        vfs->Clear();
        auto posix = std::make_shared<PosixFileSystem>();
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(posix, CString((root + "/savegames").c_str()), "/savegames");
        vfs->Mount(posix, CString((root + "/tmp").c_str()), "/tmp");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // The name fields are the host's, as the host installs them.
        Platform::SetMainThread();
        ITextInputView::InstallFactory(&TextInputViewBridge::Create);
        m_Application = std::make_unique<NewGameApplication>();
        m_Stack.SetSize(480, 320);
        // The new game from the published template, as it stands when its
        // first Zeb is made.
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Save->SetExistence(SaveGame::kMAZCreate);
        m_Zeb = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
        ASSERT_NE(m_Zeb, nullptr);
    }
    void TearDown() override
    {
        TextInputEventRelay::SetTarget(nullptr);
        m_Stack.Clear();
        m_Screen.reset();
        m_Application.reset();
        ITextInputView::InstallFactory(nullptr);
        SaveGame::ReopenSafeSaveFile();
        VFS::GetVFS()->Clear();
    }

    // The first item of the type's list that `wanted` takes.
    const MAZItem* FindItem(const MAZDescription::PartType& type, const std::function<bool(const MAZItem&)>& wanted)
    {
        const vnstl::vector<MAZItem>* items = m_Screen->GetItemList(type);
        if (items) {
            for (const MAZItem& item : *items) {
                if (wanted(item))
                    return &item;
            }
        }
        return nullptr;
    }

    std::unique_ptr<NewGameApplication> m_Application;
    LayerStack m_Stack;
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<ZebRecord> m_Zeb;
    std::shared_ptr<MAZLayer> m_Screen;
};

TEST_F(MAZLayerNewGameTest, TheFirstZebMadeOnTheScreenIsInTheSaveAsThePlayerMadeIt)
{
    m_Save->SetMoney(1000);
    m_Save->SetLifestylePoints(50);
    // As a new game opens it.
    m_Screen = std::make_shared<MAZLayer>(m_Save, m_Zeb, MAZLayer::kModeFirstZeb);
    m_Screen->SetRandomise(MAZRandomise::kNewZeb);
    m_Stack.Push(m_Screen);
    MAZLayer& screen = *m_Screen;
    ASSERT_TRUE(screen.IsSetUp());

    // A free hairstyle other than the one the Zeb came with.
    const MAZDescription::PartType& hair = MAZDescription::HairType;
    const Symbol hairBefore = screen.GetSelectedPart(hair);
    const MAZItem* restyle = FindItem(hair, [hairBefore](const MAZItem& item) {
        return item.m_Name != hairBefore && item.m_ZebcoinPrice == 0 && item.m_LifestylePointPrice == 0;
    });
    ASSERT_NE(restyle, nullptr);
    const MAZItem restyled = *restyle;
    screen.SetPartAndColour(hair, &restyled);
    ASSERT_EQ(screen.GetSelectedPart(hair), restyled.m_Name);

    // A part with a price, bought, then worn.
    const MAZDescription::PartType* boughtType = nullptr;
    const MAZItem* priced = nullptr;
    for (const MAZDescription::PartType* type :
         { &MAZDescription::TorsoType, &MAZDescription::LegsType, &MAZDescription::FeetType,
           &MAZDescription::AccessoryType, &MAZDescription::HeadType, &MAZDescription::HairType }) {
        priced = FindItem(*type, [](const MAZItem& item) {
            return item.m_ZebcoinPrice > 0 || item.m_LifestylePointPrice > 0;
        });
        if (priced) {
            boughtType = type;
            break;
        }
    }
    ASSERT_NE(priced, nullptr) << "the published set has no part with a price";
    const MAZItem bought = *priced;
    ASSERT_TRUE(screen.PurchasePart(*boughtType, bought));
    screen.SetPartAndColour(*boughtType, &bought);
    ASSERT_EQ(screen.GetSelectedPart(*boughtType), bought.m_Name);

    // The first name typed key by key; the field takes ten letters.
    const std::shared_ptr<TextInputWidget> first = screen.GetFirstNameField();
    ASSERT_TRUE(first && first->GetView());
    BufferedEventListener typed(m_Stack);
    TextInputEventRelay::SetTarget(&typed);
    // The field shows over its widget on the second drawing.
    SpriteGraphics graphics;
    first->OnDraw(graphics);
    first->OnUpdate(Timestep(16));
    first->OnDraw(graphics);
    first->Focus();
    ASSERT_TRUE(first->GetView()->HasFocus());
    TextInput& field = *static_cast<TextInput*>(first->GetView()->GetViewHandle().m_View);
    for (const wchar_t* key : { L"A", L"n", L"n", L"a", L"b", L"e", L"l", L"l", L"e", L"e", L"s" })
        field.InsertText(key);
    typed.Flush();
    EXPECT_EQ(first->GetText(), String(L"Annabellee"));
    const String lastName = screen.GetLastNamePrompt();

    const size_t shown = m_Application->Boxes().size();
    screen.TryStartGame();
    ASSERT_EQ(m_Application->Boxes().size(), shown + 1) << "no accept question";
    ASSERT_TRUE(MessageBoxTestApplication::Click(*m_Application->Boxes().back(), "BTN_YES"));
    const MAZDescription accepted = screen.GetMAZEditor()->GetMAZDescription();
    EXPECT_EQ(m_Application->GetRequests(), (std::vector<std::string> { "load" }));
    // The game's save at its next safe moment.
    ASSERT_TRUE(m_Save->Save());

    const SaveGame::SaveGameList saves = SaveGame::LoadSaveGames();
    ASSERT_EQ(saves.size(), 1u);
    const std::shared_ptr<SaveGame>& reloaded = saves.front();
    EXPECT_EQ(reloaded->GetExistence(), SaveGame::kGameRunning);
    EXPECT_EQ(reloaded->GetMoney(), 1000 - bought.m_ZebcoinPrice);
    EXPECT_EQ(reloaded->GetLifestylePoints(), 50 - bought.m_LifestylePointPrice);
    EXPECT_TRUE(reloaded->GetInventory().HasClothing(boughtType->GetName(), bought.m_Name, bought.m_Color))
        << "the bought part was paid for and not kept";
    const std::shared_ptr<const ZebRecord> zeb = std::as_const(*reloaded).GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
    ASSERT_NE(zeb, nullptr);
    EXPECT_EQ(zeb->GetFirstName(), String(L"Annabellee"));
    EXPECT_EQ(zeb->GetLastName(), lastName);
    const MAZDescription stored = zeb->GetMAZDescription(MAZDescription::Default);
    EXPECT_EQ(stored, accepted);
    EXPECT_EQ(stored.GetPart(*boughtType), bought.m_Name);
    if (boughtType != &hair) {
        EXPECT_EQ(stored.GetPart(hair), restyled.m_Name);
    }
}

} // namespace
} // namespace qf::app
