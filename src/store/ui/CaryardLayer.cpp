// The car yard's assortment, its car models, what a household owns and what
// buying a car writes into the save.
#include "store/ui/CaryardLayer.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "notifications/IMessageBoxes.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "store/ui/ListItemSorting.h"
#include "symbols/SymbolConstants.h"
#include "world/model/Model.h"

#include <algorithm>

namespace qf::app {
namespace {

// Fills the car yard with the car types it sells, shows the selected one as a model and records a
// purchase. The car belongs to the household, so it is read from and written to the house record
// of the zeb's home. CreateMessageForZeb compares the owned car with the selected one and asks for
// confirmation; OnPurchase then writes the car, tells the goal keeper and logs sponsor cars. The
// save, factory and message boxes are looked up at each use and may be absent.
bool IsSponsorCar(const ObjectType* type)
{
    return type && type->IsType(Symbol(OBJECT_CAR_PRIUS));
}

void LogSponsorship(const wchar_t* first, int secondKind, const std::wstring& second)
{
    // Without a current save there is no telemetry to write to, and the entry is dropped.
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetTelemetry().LogSponsorshipTelemetry(Symbol(SPONSOR_TOYOTA), 15, first, secondKind, second);
}

} // namespace

CaryardLayer::CaryardLayer() : ModelShopLayer("CaryardLayer")
{
    m_ShopName = "Car Yard";
}

CaryardLayer::~CaryardLayer() = default;

Symbol CaryardLayer::GetNoObjectOwnedStringID() const
{
    return Symbol(STRING_CARYARD_NOCAR);
}

std::vector<const ObjectType*> CaryardLayer::GetShopObjectTypeList()
{
    // The list is built once and then reused. An empty one is not treated as built, so a call made
    // before the factory or shop type exists does not spoil later calls.
    if (!m_Types.empty())
        return m_Types;
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* shop = GetObjectTypeFor(Symbol(OBJECT_MM_CARYARD));
    if (!factory || !shop)
        return m_Types;
    const uint64_t sells = shop->m_SellCategory.GetBits();
    for (const ObjectType* type : factory->FindObjectTypes()) {
        // One shared category bit is enough: a shop with bits 0110 takes a type with 0100 but not
        // one with 0001. A mesh is required because OnSetup3DModel has nothing to show without it.
        if (type && (type->m_BuyCategory.GetBits() & sells) != 0 && type->m_Mesh && !type->IsAbstract())
            m_Types.push_back(type);
    }
    // Sponsor cars first, the shop list order within each side. The order of
    // equal entries is kept, so that the sponsor cars keep theirs.
    std::stable_sort(m_Types.begin(), m_Types.end(), [](const ObjectType* a, const ObjectType* b) {
        // If just one of the two is a sponsor car, the answer is whether it is a. Swapping the
        // pair then gives the opposite answer, as the strict ordering std::stable_sort relies on
        // requires.
        if (IsSponsorCar(a) != IsSponsorCar(b))
            return IsSponsorCar(a);
        return ListItemSorting::Comparator()(a, b);
    });
    return m_Types;
}

void CaryardLayer::OnLoadLayout()
{
    // The sponsor node is looked up once per visit: entering is logged once.
    if (!m_SponsorNode)
        LogSponsorship(L"Entered Toyota Dealership", 0, std::wstring());
    m_SponsorNode = GetNode(CString("PRIUS_OPTIONS_SHOWN"));
}

void CaryardLayer::OnChangeSelectedObject(const Symbol& previous, const Symbol& current)
{
    (void)previous;
    // An unknown type is not a sponsor car, so it hides the node.
    if (m_SponsorNode)
        m_SponsorNode->SetVisible(IsSponsorCar(GetObjectTypeFor(current)));
}

void CaryardLayer::OnSetup3DModel()
{
    ::m3g::Node* root = m_Model->GetNode();
    // The old car leaves the group before anything else, so a selection without a type or mesh
    // shows no car rather than the previous one.
    if (root && root->GetParent())
        m_ModelGroup->RemoveChild(root);
    const ObjectType* type = GetObjectTypeFor(m_SelectedType);
    if (!type || !type->m_Mesh)
        return;
    m_Model->AssembleObject(*type->m_Mesh, CString(), Symbol(), false, false);
    // The root is fetched again, since assembling may have given the model a different one.
    if (::m3g::Node* built = m_Model->GetNode())
        m_ModelGroup->AddChild(built);
}

Symbol CaryardLayer::GetCurrentlyOwnedShopObject(const ZebRecord& zeb)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<HouseRecord> home = save ? save->GetHouseRecord(zeb.GetHome()) : nullptr;
    // An empty symbol stands for no car, and also for no save or no house.
    return home ? home->GetHouseCar() : Symbol();
}

void CaryardLayer::CreateMessageForZeb(const ZebRecord& zeb)
{
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    // With no way to ask, nothing is bought and the list comes back.
    if (!boxes) {
        BackToZebList();
        return;
    }
    // The zero test comes first, so that owning nothing cannot match an empty selection and be
    // reported as already owned.
    if (int(m_OwnedType) != 0 && m_OwnedType == m_SelectedType) {
        boxes->ShowMessage(Symbol(STRING_CARYARD_MSG_ALREADY_OWNED_TITLE), Symbol(STRING_CARYARD_MSG_ALREADY_OWNED),
                           Symbol(SOUND_UI_GENERIC_BUYREJECT));
        // The note's OK has nothing more to do: the list waits under it.
        BackToZebList();
        return;
    }
    const Symbol text(int(m_OwnedType) != 0 ? STRING_CARYARD_MSG_CONFIRM_SWAP : STRING_CARYARD_MSG_CONFIRM_PURCHASE);
    // The zeb's ID is copied into the handler, because the reference may be gone when the answer
    // comes. The layer itself is captured by pointer and must still exist then.
    boxes->ShowYesNo(
        Symbol(STRING_CARYARD_MSG_CONFIRM_TITLE), text,
        [this, id = zeb.GetID()](const UIButton*, uint32_t) { OnConfirmPurchase(id); },
        [this](const UIButton*, uint32_t) { BackToZebList(); }, Symbol(SOUND_UI_GENERIC_BUYITEM),
        Symbol(SOUND_UI_GENERIC_BUYREJECT));
}

void CaryardLayer::OnPurchase(const Symbol& zebId, const Symbol& type)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> zeb = save ? save->GetZebRecord(zebId) : nullptr;
    // A zeb is found only through a save, so save can be used here unchecked. The new car takes
    // the old one's place, which is all a swap amounts to.
    if (const std::shared_ptr<HouseRecord> home = zeb ? save->GetHouseRecord(zeb->GetHome()) : nullptr)
        home->SetHouseCar(type);
    const IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    // Told after the house record is written, so goals that look at the house find the new car.
    if (IGoalKeeper* goals = scene ? scene->GetGoalKeeper() : nullptr)
        goals->BuyObjectTriggers(type);
    if (IsSponsorCar(GetObjectTypeFor(type))) {
        const std::string id = type.c_str();
        LogSponsorship(L"Purchase", 15, std::wstring(id.begin(), id.end()));
    }
}

} // namespace qf::app
