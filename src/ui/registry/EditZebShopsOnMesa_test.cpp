// The edit-Zeb shops' menu and the pet rename dialog as the player sees
// them: the published layouts with the two-locale fixture's fonts and texts,
// drawn on Mesa, probed and matched with their reference pictures. The shop
// shows the salon's first tab over the shop set's hair with a braid tried
// on and its price in the subtotal; the costume shop its costumes, the one
// whose token is taken locked; the dialog the pet's name in its field.
#include "maz/ui/ChangePetNameDialog.h"
#include "maz/ui/MAZWidgetSalon.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/EditZebLayerData.h"
#include "maz/ui/IMAZSalonLayer.h"
#include "maz/ui/MAZListItemOutfit.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UITabList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int kShopWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kShopHeight = LayoutFactoryTestApplication::kHeight;

// The salon screen as its menu asks it, over the shop set's items.
class ShopStage final : public IMAZSalonLayer {
public:
    ShopStage(MAZEditor_New& editor, const Symbol& shop) : m_Editor(editor), m_Data(shop) {}
    const vnstl::vector<MAZItem>* GetItemList(const MAZDescription::PartType& type) const override
    {
        return m_Editor.GetFactory().GetItems(m_Editor.GetMAZDescription().GetBaseModel(), type);
    }
    Symbol GetSelectedPart(const MAZDescription::PartType& type) const override
    {
        return m_Editor.GetMAZDescription().GetPart(type);
    }
    Symbol GetPartSelectedColor(const MAZDescription::PartType& type) const override
    {
        return type.m_HasColor ? m_Editor.GetMAZDescription().GetPartColor(type) : Symbol();
    }
    void SetPart(const MAZDescription::PartType& type, const MAZItem& item) override { m_Editor.ApplyItem(type, &item); }
    const EditZebLayerData& GetShopLayerData() const override { return m_Data; }

private:
    MAZEditor_New& m_Editor;
    EditZebLayerData m_Data;
};

class EditZebShopsOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        // Each test draws in a GL context of its own, so the packs are
        // loaded afresh into it.
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/shop-1", "/shop-1");
        // The new game's template, whose first Zeb is restyled or named.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/savegames",
                             "/published/savegames");
        m_Layer.SetSize(kShopWidth, kShopHeight);
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Zeb = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
        ASSERT_TRUE(m_Zeb);
    }
    void TearDown() override { m_Engine.SetSaveGame(nullptr); }

    zt::LayerMesaFrame m_Frame{kShopWidth, kShopHeight};
    LayoutFactoryTestApplication m_Application;
    TestAppEngine m_Engine;
    LayoutLayer m_Layer{"EditZebShopsOnMesa"};
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<ZebRecord> m_Zeb;
    m3g::FramePixels m_Pixels;
};

TEST_F(EditZebShopsOnMesa, TheSalonsFirstTabWithABraidTriedOnAndItsPriceInTheSubtotal)
{
    MAZModelFactory factory;
    for (const char* table : {"maz_adult_female", "maz_female_outfits"})
        factory.AddDatabase(CString((std::string("/shop-1/data/") + table + ".sb").c_str()));
    factory.ApplyDatabaseUpdate(CString("/shop-1/data/maz_modifications.sb"));
    MAZDescription worn;
    worn.m_Age = MAZDescription::AgeAdult;
    worn.m_Sex = MAZDescription::SexFemale;
    worn.m_Torso = Symbol("salon_tee_start");
    worn.m_Hair = Symbol("salon_hair_start");
    worn.m_HairColor = Symbol("hair_black");
    for (int kind = 0; kind < 4; ++kind)
        m_Zeb->SetMAZDescription(worn, MAZDescription::Type(kind));
    MAZEditor_New editor(factory);
    editor.StartEditingDescription(*m_Zeb);
    ShopStage stage(editor, Symbol(SHOP_SALON));

    const auto shop = UILayoutFactory::CreateLayoutOfType<MAZWidgetSalon>(CString("maz_salon"));
    ASSERT_TRUE(shop);
    shop->SetShopId(Symbol(SHOP_SALON));
    shop->SetEditor(&editor);
    shop->SetZebRecord(m_Zeb);
    m_Layer.AddLayoutChild(shop);
    shop->SetupLayouts({});
    // The salon's two tabs for a grown-up; the first one's panel shows.
    EXPECT_EQ(shop->GetTabList()->GetChildren().size(), 2u);
    EXPECT_EQ(shop->GetCurrentPanel(), Symbol(CATEGORY_HAIR_AND_FACE));
    MAZWidgetBase::ListData* hair = shop->GetPanels().at(Symbol(CATEGORY_HAIR_AND_FACE)).FindList(Symbol("LIST_HAIR"));
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->m_List->GetChildren().size(), 3u);
    hair->m_List->SelectItem(Symbol("salon_hair_braidhair_red"));
    ASSERT_TRUE(shop->GetSubtotalZebcoins());
    ASSERT_TRUE(shop->GetSubtotalZebcoins()->GetTextNode());
    EXPECT_EQ(shop->GetSubtotalZebcoins()->GetTextNode()->GetText(), String(L"10"));
    EXPECT_EQ(shop->GetSubtotalLifestylePoints()->GetTextNode()->GetText(), String(L"0"));
    for (int update = 0; update < 3; ++update)
        m_Layer.OnUpdate(Timestep(33));

    ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/EditZebSalonShop.png"));
}

TEST_F(EditZebShopsOnMesa, TheCostumeShopListsTheCostumeWhoseTokenIsTakenLocked)
{
    // The published outfits, among them the costume shop's three.
    MAZModelFactory factory;
    factory.AddDatabases();
    factory.ApplyDatabaseUpdate(CString("/published/data/maz_modifications.sb"));
    // The shop lists outfits from the application's factory.
    m_Application.SetMAZModelFactory(&factory);
    MAZDescription worn = m_Zeb->GetMAZDescription(MAZDescription::Default);
    worn.m_Age = MAZDescription::AgeAdult;
    worn.m_Sex = MAZDescription::SexFemale;
    m_Zeb->SetMAZDescription(worn, MAZDescription::Default);
    MAZEditor_New editor(factory);
    editor.StartEditingDescription(*m_Zeb);
    ShopStage stage(editor, Symbol("SHOP_COSTUME"));
    // The gardening costume's only token is worn by someone else.
    ASSERT_TRUE(m_Save->AdjustTokenCount(Symbol("TOKEN_COSTUME_GARDENING"), 1));

    const auto shop = UILayoutFactory::CreateLayoutOfType<MAZWidgetSalon>(CString("maz_salon"));
    ASSERT_TRUE(shop);
    shop->SetShopId(Symbol("SHOP_COSTUME"));
    shop->SetEditor(&editor);
    shop->SetZebRecord(m_Zeb);
    m_Layer.AddLayoutChild(shop);
    shop->SetupLayouts({});
    EXPECT_EQ(shop->GetCurrentPanel(), Symbol(CATEGORY_OUTFIT));
    MAZWidgetBase::ListData* outfits =
        shop->GetPanels().at(Symbol(CATEGORY_OUTFIT)).FindList(Symbol("LIST_OUTFITS"));
    ASSERT_NE(outfits, nullptr);
    // The revert item, then the shop's costumes: the one whose token is
    // taken is locked, the other is not.
    std::vector<std::string> listed;
    for (const scene2d_new::NodePtr& child : outfits->m_List->GetChildren()) {
        const auto item = std::dynamic_pointer_cast<MAZListItemOutfit>(child);
        ASSERT_TRUE(item);
        listed.push_back(std::string(item->GetDescription().m_Token.c_str()) + (item->IsEnabled() ? "" : " locked"));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"", "TOKEN_COSTUME_GARDENING locked", "TOKEN_COSTUME_BUNNY"}));
    for (int update = 0; update < 3; ++update)
        m_Layer.OnUpdate(Timestep(33));

    ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/EditZebCostumeShop.png"));
    m_Application.SetMAZModelFactory(nullptr);
}

TEST_F(EditZebShopsOnMesa, ThePetRenameDialogWithThePetsNameInItsField)
{
    m_Zeb->SetFirstName(String(L"Rex"));
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ChangePetNameDialog>(CString(ChangePetNameDialog::kLayout));
    ASSERT_TRUE(dialog);
    dialog->Setup(m_Zeb);
    ASSERT_TRUE(dialog->GetTextInput());
    ASSERT_TRUE(zt::PlayDialogOpening(m_Layer, dialog));
    ASSERT_TRUE(dialog->GetTextInput()->GetTextNode());
    EXPECT_EQ(dialog->GetTextInput()->GetTextNode()->GetText(), String(L"Rex"));

    ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/PetRenameDialog.png"));
}

} // namespace
} // namespace qf::app
