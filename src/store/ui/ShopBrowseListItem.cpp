// The shop item's set-up from its object type.
#include "store/ui/ShopBrowseListItem.h"

#include "data/Meal.h"
#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

// Installed once at start-up on the run-loop thread, like every screen.
ShopBrowseListItem::MotiveIconFunction s_MotiveIconFunction = nullptr;

// A missing cache and an empty name both give null, so a caller can go on to another name without
// checking either first.
std::shared_ptr<TextureImage> FindPackImage(const CString& name)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (cache == nullptr || name.empty())
        return nullptr;
    return cache->FindTextureImage(name);
}

} // namespace

void ShopBrowseListItem::SetMotiveIconFunction(MotiveIconFunction function)
{
    s_MotiveIconFunction = function;
}

ShopBrowseListItem::MotiveIconFunction ShopBrowseListItem::GetMotiveIconFunction()
{
    return s_MotiveIconFunction;
}

ShopBrowseListItem::ShopBrowseListItem(const Symbol& identifier,
                                       const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : StoreListItem(identifier, entity)
{
}

ShopBrowseListItem::~ShopBrowseListItem() = default;

void ShopBrowseListItem::Init()
{
    // UIListItem's Init is called by name, so an Init defined in StoreListItem would not run from
    // here.
    UIListItem::Init();
    SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESSING), Symbol(PRESSING));
}

void ShopBrowseListItem::AppendChild(const NodePtr& child)
{
    // m_Name is caught as the layout hands over its children, so they must be in place before
    // Setup writes the name. A second NAME child would replace the first; a null child goes
    // straight to the base.
    if (child && Symbol(child->GetIdentifier()) == Symbol(NAME))
        m_Name = child;
    StoreListItem::AppendChild(child);
}

void ShopBrowseListItem::SetupImage(const ObjectType* type)
{
    if (type == nullptr)
        return;
    std::shared_ptr<TextureImage> image = FindPackImage(type->m_InventoryIconPath);
    if (!image)
        image = FindPackImage(type->m_ActionIconPath);
    SetIcon(image);
}

void ShopBrowseListItem::Setup(const ObjectType* type)
{
    if (type == nullptr)
        return;
    // Only the pointer is kept, so the type must outlive the item. The cart reads it back later
    // for shelf prices and token refunds.
    m_ObjectType = type;
    SetCost(type->m_Price);
    SetupImage(type);
    const StringHelper& strings = StringHelper::GetInstance();
    if (m_Name) {
        SetNodeText(m_Name, strings.GetLocalizedString(type->GetDescription()));
        m_Name->SetVisible(true);
    }

    const auto showSignedZebcoins = [this, &strings](int value) {
        if (const NodePtr zebcoins = GetNodeFromSymbol(Symbol(ZEBCOINS)))
            SetNodeText(zebcoins, strings.IntToSignedString(value));
    };
    // A meal's numbers come from the factory's Meal, looked up by type id. With no factory or no
    // such meal, the XP, time and Zebcoin nodes are not set here.
    if (type->IsType(Symbol(OBJECT_ABSTRACT_MEAL))) {
        const Meal* meal = MealFactory::m_Instance != nullptr ? MealFactory::m_Instance->GetMeal(type->GetID()) : nullptr;
        if (meal != nullptr) {
            SetXP(meal->m_CookXP);
            SetTime(meal->m_TimeToCook);
            showSignedZebcoins(meal->m_SaleReward);
        }
    }
    // This is a separate test, not an else, so a type that is both meal and seeds ends up with the
    // seed values. A missing key counts as 0.
    if (type->IsType(Symbol(OBJECT_ABSTRACT_SEEDS)) && type->IsExtraDataUsable()) {
        SetTime(type->GetExtraData<int32_t>("time_to_maturity", 0));
        SetXP(type->GetExtraData<int32_t>("harvest_xp", 0));
        showSignedZebcoins(type->GetExtraData<int32_t>("sale_reward", 0));
    }

    if (s_MotiveIconFunction != nullptr)
        s_MotiveIconFunction(type, GetCastNodeNoCreate<LayoutWidget>(CString("NEED")), GetNode(CString("STAR_RATING")));

    // Only the first action decides what the type teaches. The empty check has to come first
    // because front() on an empty list is undefined.
    const Action* first = type->m_Actions.empty() ? nullptr : type->m_Actions.front();
    const Symbol learning = first != nullptr ? first->GetLearning() : Symbol();
    SetNodeVisibility(Symbol(CAREER_SCHOOL_STUDENT), learning == Symbol(CAREER_SCHOOL_STUDENT));

    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* career = careers != nullptr && !learning.IsEmpty() ? careers->GetCareerOrHobby(learning) : nullptr;
    // The node is hidden when the first action teaches nothing or no career or hobby matches, so
    // the layout's own text does not show.
    SetNodeVisibility("DESCRIPTION", career != nullptr);
    if (career != nullptr)
        if (const NodePtr description = GetNode(CString("DESCRIPTION")))
            SetNodeText(description, strings.GetLocalizedString(career->GetDescription()));
}

} // namespace qf::app
