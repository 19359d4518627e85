// The construction dialog of a town-map site: which lot row it offers, the
// workplace's and the social building's extra nodes, and the checks and
// charges of the build buttons, with the store detours that bring the player
// back to the same site.
#include "contextmenus/ui/ConstructionDialog.h"

#include "contextmenus/ui/CareerIconButton.h"
#include "definitions/BuildableLotData.h"
#include "definitions/IObjectFactory.h"
#include "definitions/IObjectType.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerLevel.h"
#include "savegame/SaveGame.h"
#include "social/ui/PartyBoatLayer.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/IMapObject.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <algorithm>

namespace qf::app {

namespace {

// Lot types 1, 2 and 3: workplaces, businesses and social buildings.
constexpr int kTownBuildingLotMask = 14;

// Looks the director up afresh on each call and hands out a borrowed pointer. The result is null
// when there is no application or it has no director, so callers test it before use.
NotificationDirector* ConstructionDirector()
{
    IGameApplication* application = GetApplication();
    return application != nullptr ? application->GetNotificationDirector().get() : nullptr;
}

ISceneGame* ConstructionScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

String ConstructionText(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// The name a player reads for a building type: its definition's name text;
// empty for a type the game does not know.
String BuildingName(const IObjectType* type)
{
    return type != nullptr ? ConstructionText(type->GetDescription()) : String();
}

String BuildingName(const Symbol& typeId)
{
    const IObjectFactory* factory = GetRegisteredObjectFactory();
    // An empty id or a missing factory gives empty text. An id the factory has no type for goes
    // through the overload above, whose null test gives empty text too.
    return typeId != Symbol() && factory != nullptr ? BuildingName(factory->GetObjectType(typeId)) : String();
}

// The store's way back: a fresh dialog for the same site.
std::function<void()> RequeueFor(IMapObject* site)
{
    // The callback holds only the site pointer and looks the director up when it runs, so it still
    // works after the dialog that made it has closed. The site itself must still exist by then.
    return [site] {
        if (NotificationDirector* director = ConstructionDirector())
            director->AddConstructionRequirementsDialog(site);
    };
}

// The queued construction dialog; null once it has gone. The boxes over the
// dialog find it again this way rather than keep a pointer to it.
std::shared_ptr<ConstructionDialog> QueuedConstructionDialog()
{
    NotificationDirector* director = ConstructionDirector();
    // The cast also gives null when the queued notification is of some other class, so callers
    // have a single null test to make.
    return director != nullptr ? std::dynamic_pointer_cast<ConstructionDialog>(
                                     director->GetNotificationOfType(NOTIFICATION_CONSTRUCTION))
                               : nullptr;
}

// A count the lot asks for; the lots are updatable data, and a negative
// count asks for nothing (it would pay the player instead).
int LotCount(const BuildableLot* lot, int kind)
{
    // A missing lot counts as 0 here, while the cost getters return -1 for it, so they test the
    // lot before they call this. A count of -5 comes out as 0, and 5 stays 5.
    return lot != nullptr ? std::max(0, lot->GetRequirementCount(kind)) : 0;
}

} // namespace

ConstructionDialog::ConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AbstractConstructionDialog(entity)
{
    SetDisplaySound(Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN), false);
}

ConstructionDialog::~ConstructionDialog() = default;

void ConstructionDialog::AppendChild(const NodePtr& child)
{
    // The build button is caught as the layout adds its children, which spares a later search. The
    // member stays null if the layout has no such child or the child is not a UIButton, so each
    // use tests it.
    if (child && child->GetIdentifier() == Symbol("BTN_BUILD").GetSymbol())
        m_BuildButton = std::dynamic_pointer_cast<UIButton>(child);
    // The child goes on to the base whether or not it was the build button; the member is only a
    // second reference to it.
    AbstractConstructionDialog::AppendChild(child);
}

void ConstructionDialog::OnNotificationRemoved()
{
    AbstractConstructionDialog::OnNotificationRemoved();
    if (ISceneGame* scene = ConstructionScene())
        scene->SetCameraFollow(nullptr);
}

int ConstructionDialog::GetZebcoinCost() const
{
    // -1 means there is no lot, and 0 means a lot that asks for no Zebcoins. Code that compares or
    // charges must have a lot first, or -1 would pass as an affordable price.
    return m_Lot != nullptr ? LotCount(m_Lot, kReqTypeZebcoins) : -1;
}

int ConstructionDialog::GetSecondaryCost() const
{
    return m_Lot != nullptr ? LotCount(m_Lot, kReqTypeZebs) : -1;
}

int ConstructionDialog::GetTownValueIncrease() const
{
    // Unlike the two costs, the town value is passed on as the lot data has it, with no clamp at
    // zero.
    return m_Lot != nullptr ? m_Lot->m_TownValue : -1;
}

const BuildableLot* ConstructionDialog::GetLotData() const
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (m_MapObject == nullptr || lots == nullptr || !save)
        return nullptr;
    const SaveGameBuildings& buildings = save->GetBuildings();
    // Both counts are read from the save at the time of the call, so the same site can get a
    // different row once the town has gained a workplace or business.
    return lots->GetBuildableLot(m_MapObject->GetObjectType(), buildings.GetTownmapWorkplaceCount(),
                                 buildings.GetTownmapBusinessCount());
}

void ConstructionDialog::OnSetup()
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    // Without lot data the description is a default one. Its heading symbol is then empty, and the
    // heading below falls back to the name of the site's type.
    const BuildableLotData::BuildingDescription description =
        lots != nullptr ? lots->GetDescription(SiteTypeId(m_MapObject)) : BuildableLotData::BuildingDescription();
    ShowNodeText(m_ContentText, ConstructionText(description.m_Description));
    // Build is set for whatever kind of site this is. The social branch at the end sets
    // BuildSocial on the same button, so it has to come after this line.
    if (m_BuildButton)
        SetMethodForButton(m_BuildButton, [this](const UIButton*, uint32_t) { Build(); }, Symbol());
    if (description.m_Heading != Symbol())
        SetHeadingText(description.m_Heading);
    else if (const IObjectType* type = m_MapObject->GetObjectType())
        SetHeadingText(type->GetDescription());
    if (const auto thumbnail = GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"))) {
        thumbnail->SetFlags(Thumbnail::ScaleToFit);
        thumbnail->SetIcon(description.m_Thumbnail);
    }
    // A site that is neither a workplace nor a social building needs no extra nodes, so it passes
    // through both tests with only the common part above filled in.
    if (m_MapObject->IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE))) {
        SetupWorkplace();
    } else if (m_MapObject->IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL))) {
        SetupSocialBuilding();
        if (m_BuildButton)
            SetMethodForButton(m_BuildButton, [this](const UIButton*, uint32_t) { BuildSocial(); }, Symbol());
    }
}

void ConstructionDialog::SetupWorkplace()
{
    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* career = careers != nullptr ? careers->GetCareerWithWorkplaceBuilding(SiteTypeId(m_MapObject)) : nullptr;
    // At least one level is required because level 0 is read next. On this early return the
    // workplace nodes keep whatever the layout gave them.
    if (career == nullptr || career->GetLevelCount() < 1)
        return;
    // The dialog shows the hours, days, pay and XP of the career's first level, whatever the later
    // levels offer.
    const CareerLevel level = career->GetLevel(0);
    const StringHelper& strings = StringHelper::GetInstance();
    SetStringValue("TEXT_WORKHOURS",
                   Format(ConstructionText(Symbol("STRING_CONSTRUCTION_WORKHOURS")),
                          strings.WorkHoursToString(level.GetHoursStart(-1), level.GetHoursEnd(-1))));
    SetStringValue("TEXT_WORKDAYS", strings.DayFlagsToString(level.GetDayFlags(), false));
    const String grouped(L"{0:n}");
    if (const auto salary = GetCastNodeNoCreate<TextBox>(CString("SALARY")))
        salary->SetNumber(level.GetIncome(), grouped);
    if (const auto xp = GetCastNodeNoCreate<TextBox>(CString("XP")))
        xp->SetNumber(level.GetXP(), grouped);
    // The job's icon only shows here: a button set up from a career alone
    // does not open the career dialog.
    if (const auto icon = GetCastNodeNoCreate<CareerIconButton>(CString("BTN_CAREER")))
        icon->Setup(career);
}

void ConstructionDialog::SetupSocialBuilding()
{
    // Without a lot the two nodes are left alone, since LotCount would turn the missing lot into a
    // misleading 0.
    if (m_Lot == nullptr)
        return;
    if (const auto friends = GetCastNodeNoCreate<TextBox>(CString("TEXT_PARTYBOAT")))
        friends->SetNumber(LotCount(m_Lot, kReqTypeFriends), String(L"{0:n}"));
    if (const auto points = GetCastNodeNoCreate<TextBox>(CString("TEXT_LIFEPOINTS")))
        points->SetNumber(LotCount(m_Lot, kReqTypeLifepoints), Symbol(STRING_HUD_LIFEPOINTS));
}

// Returning true means the box is up and the dialog is already closed, so the caller must return
// at once. Without a save it returns false and shows nothing.
bool ConstructionDialog::RefuseWhileAnotherIsBuilt()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save || !save->GetBuildings().IsBuildingConstructionInProgress())
        return false;
    // The mask has one bit for each lot type: 2 + 4 + 8 = 14 for types 1, 2 and 3. If an empty
    // symbol comes back, BuildingName turns it into empty text.
    const Symbol other = save->GetBuildings().GetBuildingBeingConstructed(kTownBuildingLotMask);
    MessageBox::CreateMessage(Symbol("STRING_CANT_BUILD_OTHER_BUILDING"),
                              Format(ConstructionText(Symbol("STRING_CANT_BUILD_OTHER_BUILDING_DESC")),
                                     BuildingName(m_MapObject->GetObjectType()), BuildingName(other)),
                              Symbol(SOUND_UI_GENERIC_SELECTITEM));
    Close();
    return true;
}

void ConstructionDialog::Build()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The refusal stands last because it has side effects: it runs only when lot, site and save
    // are all there, so the missing-data cases return without a box.
    if (m_Lot == nullptr || m_MapObject == nullptr || !save || RefuseWhileAnotherIsBuilt())
        return;
    // Having exactly the price is enough: 500 coins pay for a cost of 500, and 499 do not. The lot
    // was tested above, so the cost here is never -1.
    if (save->GetMoney() < GetZebcoinCost()) {
        PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
        MessageBox::CreateBuyFailMTX(CString("Building Construction"), Symbol("STRING_NOT_ENOUGH_ZEBCOINS_TITLE"),
                                     Symbol("STRING_NOT_ENOUGH_ZEBCOINS_STORE"), RequeueFor(m_MapObject),
                                     Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_GENERIC_CANCELITEM));
        Close();
        return;
    }
    if (save->GetTownmapZebCount() < GetSecondaryCost()) {
        PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
        // The price is worked out once and captured by value, so the amount shown in the offer is
        // the amount BuildForExtraLP later takes, even if the save changes in between.
        const int price = save->GetBuildings().GetLifestylePointsRequiredToAddBuilding(SiteTypeId(m_MapObject));
        // The offer stays over the dialog; its buy finds the dialog again.
        MessageBox::CreateOKBuy(
            Symbol("STRING_NOT_ENOUGH_ZEBS_TITLE"), ConstructionText(Symbol("STRING_NOT_ENOUGH_ZEBS")), price,
            [price](const UIButton*, uint32_t) {
                if (const std::shared_ptr<ConstructionDialog> dialog = QueuedConstructionDialog())
                    dialog->BuildForExtraLP(price);
            },
            Symbol(SOUND_UI_GENERIC_CANCELITEM), Symbol(SOUND_UI_GENERIC_SELECTITEM));
        // This return leaves the dialog open, unlike the Zebcoin shortage above, because the
        // offer's buy button has to find it in the queue.
        return;
    }
    PlaySound(Symbol(SOUND_UI_BUILDBUILDING_BUILDBUTTONPRESS));
    // The charge comes after every check has passed and before construction starts. Close stays
    // last because the lines before it still use the dialog's members.
    AdjustAndDisplayCost();
    m_MapObject->StartConstruction(m_Lot);
    Close();
}

// Lifestyle points stand in for the missing Zebs only. The method relies on Build having passed
// the Zebcoin and other-building checks before it made the offer, and it still makes the lot's own
// charge.
void ConstructionDialog::BuildForExtraLP(int lifestylePoints)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (m_Lot == nullptr || m_MapObject == nullptr || !save)
        return;
    if (save->GetLifestylePoints() < lifestylePoints) {
        PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
        MessageBox::CreateBuyFailMTX(CString("Build For LP"), Symbol("STRING_NOT_ENOUGH_LSP_TITLE"),
                                     Symbol("STRING_BUILD_NOTENOUGHPOINTS"), RequeueFor(m_MapObject),
                                     Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    } else {
        // The adjustment is a signed change, so a price of 30 is passed as -30. The test above
        // ensures the balance covers it: 30 points at a price of 30 leave 0.
        save->AdjustLifestylePoints(-lifestylePoints, L"UnlockBuildingForLP");
        PlaySound(Symbol(SOUND_UI_BUILDBUILDING_BUILDBUTTONPRESS));
        AdjustAndDisplayCost();
        m_MapObject->StartConstruction(m_Lot);
    }
    // Both outcomes close the dialog. After a shortage, the callback given to the store box queues
    // a new one for the same site.
    Close();
}

void ConstructionDialog::BuildSocial()
{
    // Like Build, a second town building never starts while one is built.
    if (m_MapObject == nullptr || RefuseWhileAnotherIsBuilt())
        return;
    // Without a lot this is 0, so the friend test does not ask for more friends, the branch that
    // needs a lot is skipped too, and the dialog simply closes.
    const int friendsNeeded = LotCount(m_Lot, kReqTypeFriends);
    // Friends and points are alternatives. With 3 friends of 5 needed the unlock box appears; with
    // 5 the construction starts without any points being taken.
    if (OnlineManagerUtils::GetLatestFriendCount() < friendsNeeded) {
        PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
        const int points = LotCount(m_Lot, kReqTypeLifepoints);
        // Site and lot are copied to locals so that the box's buy callback captures them and not
        // the dialog, which closes at the end of this method while the box is still up.
        IMapObject* site = m_MapObject;
        const BuildableLot* lot = m_Lot;
        MessageBox::CreateMessagePartyBoatUnlock(
            Symbol("STRING_ONLINE_HEADER_PARTYBOAT"), Symbol("STRING_ONLINE_LOCKED_SOCIAL_BUILDING"),
            [](const UIButton*, uint32_t) { PartyBoatLayer::ShowPartyBoatLayer("Construct Social Bdg"); },
            [site, lot, points](const UIButton*, uint32_t) { TryBuildSocialBuilding(site, lot, points); }, 0,
            points);
    } else if (m_Lot != nullptr) {
        PlaySound(Symbol(SOUND_UI_BUILDBUILDING_BUILDBUTTONPRESS));
        m_MapObject->StartConstruction(m_Lot);
    }
    Close();
}

// It is static and gets all it needs as arguments, because it runs from the box's callback after
// the dialog has closed. Nothing is taken from the save until site, lot, save and balance have
// been checked.
void ConstructionDialog::TryBuildSocialBuilding(IMapObject* site, const BuildableLot* lot, int lifestylePoints)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (site == nullptr || lot == nullptr || !save)
        return;
    const Symbol typeId = SiteTypeId(site);
    if (save->GetLifestylePoints() < lifestylePoints) {
        const std::wstring reason = ReasonText(typeId);
        // The reason is narrowed one character at a time, which keeps plain ASCII text only. The
        // temporary string lives until the end of the whole call, so its c_str stays valid for the
        // CString.
        MessageBox::CreateBuyFailMTX(CString(std::string(reason.begin(), reason.end()).c_str()),
                                     Symbol("STRING_ONLINE_LOCKED_SOCIAL_NOLSP_TITLE"),
                                     Symbol("STRING_ONLINE_LOCKED_SOCIAL_NOLSP"), Symbol(SOUND_UI_MAINHUD_GOTOMTX),
                                     Symbol(SOUND_UI_GENERIC_CANCELITEM));
        return;
    }
    // A std::string must not be built from a null pointer, so a symbol without text becomes an
    // empty id. The id is then widened to serve as the reason for the points change.
    const std::string id = typeId.c_str() != nullptr ? typeId.c_str() : "";
    save->AdjustLifestylePoints(-lifestylePoints, std::wstring(id.begin(), id.end()));
    GameLayer* game = GameLayer::GetInstance();
    // The floating effect is optional: without a game layer or icon layer it is skipped, and the
    // payment and the construction go ahead all the same.
    if (IconLayer* icons = game != nullptr ? game->GetTownMapIconLayer() : nullptr)
        icons->AddLifeStylePointEffect(site->AsMapObject(), site->GetWorldPosition(), -lifestylePoints, 0);
    site->StartConstruction(lot);
}

const char* ConstructionDialog::LayoutFor(const IMapObject& site)
{
    // The school is tested by its own id and ahead of the workplace test, so it gets the business
    // layout even if it also counts as a workplace. Keep this test first.
    if (site.IsType(Symbol(OBJECT_MM_SCHOOL)) || site.IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)))
        return kBusinessLayout;
    if (site.IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)))
        return kWorkplaceLayout;
    if (site.IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL)))
        return kSocialLayout;
    return nullptr;
}

namespace {

std::shared_ptr<NotificationWidget> BuildConstructionDialog(IMapObject* site)
{
    // A null site and a site of no offered kind end the same way, with no layout and so no dialog.
    // The caller has to accept a null result.
    const char* layout = site != nullptr ? ConstructionDialog::LayoutFor(*site) : nullptr;
    if (layout == nullptr)
        return nullptr;
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ConstructionDialog>(CString(layout));
    // Setup runs only on a dialog that was really created; if the layout could not be made as this
    // class, the null is returned as it is.
    if (dialog)
        dialog->Setup(site);
    return dialog;
}

} // namespace

void InstallConstructionDialogBuilder()
{
    // The builder is a plain function without state of its own, so the director can call it for
    // any number of sites.
    NotificationDirector::InstallConstructionDialogBuilder(&BuildConstructionDialog);
}

} // namespace qf::app
