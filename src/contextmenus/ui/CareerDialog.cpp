// The career dialog: the offers for a Zeb, their order, and starting,
// changing and quitting a job from them.
#include "contextmenus/ui/CareerDialog.h"

#include "contextmenus/ui/CareerListItem.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/Platform.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerLevel.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "ui/dialogs/MessageBox.h"

#include <cstring>

namespace qf::app {
namespace {

// Builds the list of job offers for one Zeb and ties each offer to what its state allows. Setup
// chooses the list's arrangement and order, walks the careers of the Zeb's object type and passes
// each career, or each of its shifts, to AddCareerListItem. That method settles whether the offer
// is the current job, available or locked, and gives it a handler leading to OnPressQuitJob,
// StartCareer or ChangeCareer. All three close the dialog, so what must outlast it is copied out
// first, above all the Zeb's id.
bool CareerDialogOnTablet()
{
    const Platform* platform = Platform::GetPlatform();
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

// Having no career is recorded in two ways, as an empty symbol or as CAREER_NONE, and both count
// as jobless here.
bool HasCareer(const ZebRecord& record)
{
    const Symbol career = record.GetCareerID();
    return int(career) != 0 && career != Symbol(CAREER_NONE);
}

// Without a current save each building counts as locked, so only the job the Zeb already has can
// get a handler.
bool IsBuildingUnlocked(const Symbol& building)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save != nullptr && save->IsBuildingUnlocked(building);
}

// Reduces a number to -1, 0 or 1 by subtracting two comparisons: 5 gives 1 - 0 = 1, and -3 gives 0
// - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

CareerDialog::CareerDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_CAREER, NOTIFICATION_PRIORITY_HIGH,
                         NOTIFICATION_FLAG_PREEMPT | NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER |
                             NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD)
{
}

CareerDialog::~CareerDialog() = default;

void CareerDialog::Init()
{
    NotificationWidget::Init();
    SetMethodForButton(
        "BTN_CLOSE", [this](const UIButton*, uint32_t) { CloseNotification(); },
        Symbol(SOUND_UI_JOBOFFER_NOBUTTONPRESS));
}

// A null Zeb, or one without a record or a known object type, leaves an empty list, which
// HasCareers then reports. Each call starts a new list, so offers from an earlier call don't pile
// up.
void CareerDialog::Setup(IZebObject* zeb)
{
    m_Zeb = zeb;
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    m_ZebID = record != nullptr ? record->GetID() : Symbol();
    m_List = std::make_shared<UIList>(Symbol());
    // Tablets get a single row, other devices a centred grid.
    if (CareerDialogOnTablet())
        m_List->SetPackFunction([](UIList& list, float& width, float& height) {
            UIList::PackHorizontally(list, width, height, UIList::PackAlignNear);
        });
    else
        m_List->SetPackFunction([](UIList& list, float& width, float& height) {
            UIList::PackHorizontalGrid(list, width, height, UIList::PackCentre);
        });
    m_List->SetSortFunction(&CareerDialog::CareerCompare);

    const CareerFactory* careers = CareerFactory::GetInstance();
    const ObjectFactory* objects = ObjectFactory::GetInstance();
    const ObjectType* type =
        record != nullptr && objects != nullptr ? objects->GetObjectType(record->GetObjectType()) : nullptr;
    if (careers != nullptr && type != nullptr) {
        for (const Career* career : careers->GetCareers(type)) {
            // A career without levels has nothing to offer.
            if (career == nullptr || career->GetLevelCount() <= 0)
                continue;
            // A negative level means this career was never attained, so the offer shows the
            // starting level. With a starting level of 1, an attained level of -1 gives 1, while
            // an attained level of 3 stays 3.
            const int attained = record->GetCareerLevelAttained(career->GetID());
            const int level = attained >= 0 ? attained : career->GetStartingLevel();
            // A career with three shifts adds three offers, numbered 0 to 2. One without shifts
            // adds a single offer with -1, the value that stands for no shift throughout this
            // class.
            if (career->HasOptionalTimeRanges()) {
                for (int shift = 0; shift < career->GetOptionalTimeRangeCount(); ++shift)
                    AddCareerListItem(zeb, career, level, shift);
            } else {
                AddCareerListItem(zeb, career, level, -1);
            }
            // The header is set again by each career that has a title, so the last such career in
            // the factory's order decides it.
            if (int(career->GetJobDialogTitle()) != 0)
                SetStringID("HEADER", career->GetJobDialogTitle());
        }
    }
    // Runs once all offers are in and before the list is handed to the scroll area.
    m_List->Repack();

    if (const auto scroll = GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"))) {
        scroll->SetScrolledNode(m_List);
        if (NodePtr left = GetNode(CString("ARROW_ITEMS_LEFT")))
            scroll->SetArrowLeft(left);
        if (NodePtr right = GetNode(CString("ARROW_ITEMS_RIGHT")))
            scroll->SetArrowRight(right);
    }
}

// Also false before Setup has run, when there is no list yet.
bool CareerDialog::HasCareers() const
{
    return m_List != nullptr && !m_List->IsEmpty();
}

void CareerDialog::AddCareerListItem(IZebObject* zeb, const Career* career, int levelIndex, int shiftIndex)
{
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    if (career == nullptr || record == nullptr || m_List == nullptr)
        return;
    // Shifts of one career need different ids: shift 1 of a career "COOK" becomes "COOK_1", while
    // a career without shifts keeps its plain id.
    const Symbol id = shiftIndex >= 0 ? Symbol(Format(CString("{0}_{1}"), career->GetID().c_str(), shiftIndex))
                                      : career->GetID();
    const char* layout = zeb->IsAdult() ? kAdultItemLayout : kTweenItemLayout;
    const std::shared_ptr<CareerListItem> item =
        UILayoutFactory::CreateLayoutOfType<CareerListItem>(id, CString(layout));
    if (!item)
        return;

    // Locked with an empty handler is the starting point and remains when neither branch below
    // applies.
    CareerListItem::CareerItemState state = CareerListItem::Locked;
    ButtonMethod handler;
    // Career and shift must both match, so another shift of the same career is offered as a change
    // of job. This test comes before the building's lock, so the current job can be quit even if
    // its workplace counts as locked.
    if (record->GetCareerID() == career->GetID() && record->GetOptionalStartTimeIndex() == shiftIndex) {
        state = CareerListItem::CurrentJob;
        handler = [this](const UIButton*, uint32_t) { OnPressQuitJob(); };
    } else if (IsBuildingUnlocked(career->GetWorkplaceObjectType())) {
        state = CareerListItem::Available;
        // A Zeb with a job is asked before it is replaced; a jobless one starts at once.
        if (HasCareer(*record))
            handler = [this, career, levelIndex, shiftIndex](const UIButton*, uint32_t) {
                ChangeCareer(career, levelIndex, shiftIndex);
            };
        else
            handler = [this, career, levelIndex, shiftIndex](const UIButton*, uint32_t) {
                StartCareer(career, levelIndex, shiftIndex);
            };
    }
    item->Setup(career, levelIndex, shiftIndex, state, handler);
    m_List->AddListItem(item);
}

// The stored pointer is used only for a Zeb that had no id. With an id the lookup alone decides,
// and callers must be ready for null.
IZebObject* CareerDialog::FindZeb() const
{
    return int(m_ZebID) != 0 ? IZebObject::Find(m_ZebID) : m_Zeb;
}

void CareerDialog::StartCareer(const Career* career, int levelIndex, int shiftIndex)
{
    // If the Zeb is gone no job is set, but the dialog still closes. The career is set before the
    // HUD is told to refresh, so the refresh comes after the new job is in place.
    if (IZebObject* zeb = FindZeb(); zeb != nullptr && career != nullptr)
        zeb->SetCareer(career->GetID(), levelIndex, shiftIndex);
    if (GameLayer* layer = GameLayer::GetInstance())
        layer->SendEventToHUD(RefreshEvent(0));
    PlaySound(Symbol(SOUND_UI_JOBOFFER_YESBUTTONPRESS));
    CloseNotification();
}

void CareerDialog::ChangeCareer(const Career* career, int levelIndex, int shiftIndex)
{
    if (career != nullptr) {
        // Plain copies for the handler below, which must not capture this.
        const Symbol careerId = career->GetID();
        const Symbol zebId = m_ZebID;
        IZebObject* const zeb = m_Zeb;
        // The box outlives the dialog: it finds the Zeb again by its id.
        MessageBox::CreateConfirmation(
            career->GetChangeCareerConfimationTitle(), career->GetChangeConfirmationText(),
            [zebId, zeb, careerId, levelIndex, shiftIndex](const UIButton*, uint32_t) {
                if (IZebObject* found = int(zebId) != 0 ? IZebObject::Find(zebId) : zeb)
                    found->SetCareer(careerId, levelIndex, shiftIndex);
            },
            Symbol(SOUND_UI_JOBOFFER_YESBUTTONPRESS), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    }
    // Closes without waiting for the answer. Declining leaves the old job in place, since
    // SetCareer is called only in the confirming handler.
    CloseNotification();
}

void CareerDialog::OnPressQuitJob()
{
    // Looked up before closing, because the lookup reads the dialog's members; after the close
    // only locals are used. The job itself isn't ended here: the scene's own quit dialog takes
    // over.
    IZebObject* zeb = FindZeb();
    CloseNotification();
    if (zeb == nullptr)
        return;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine != nullptr ? engine->GetSceneGame() : nullptr;
    if (scene != nullptr)
        scene->ShowQuitJob(zeb->ToZebObject());
}

// A negative result puts a first. Nodes that aren't offers, or offers without a career, compare as
// equal to anything.
int CareerDialog::CareerCompare(const std::shared_ptr<scene2d_new::Node>& a,
                                const std::shared_ptr<scene2d_new::Node>& b)
{
    const auto* first = dynamic_cast<const CareerListItem*>(a.get());
    const auto* second = dynamic_cast<const CareerListItem*>(b.get());
    if (first == nullptr || second == nullptr || first->GetCareer() == nullptr || second->GetCareer() == nullptr)
        return 0;
    const bool firstLocked = first->GetState() == CareerListItem::Locked;
    const bool secondLocked = second->GetState() == CareerListItem::Locked;
    // A locked a against an available b gives 1, which moves a behind b whatever their start times
    // are.
    if (firstLocked != secondLocked)
        return firstLocked ? 1 : -1;
    if (first->GetStartTime() != second->GetStartTime())
        return first->GetStartTime() < second->GetStartTime() ? -1 : 1;
    // Compares the text of the ids, so the order follows the names and not the symbols' numbers.
    // The size of strcmp's result is not fixed, hence Sign.
    const int byId = Sign(std::strcmp(first->GetCareer()->GetID().c_str(), second->GetCareer()->GetID().c_str()));
    if (byId != 0)
        return byId;
    // Reached only by offers of the same career with the same start time: shift 0 against shift 2
    // gives Sign(-2) = -1, so the lower shift comes first.
    return Sign(first->GetTimeRangeIndex() - second->GetTimeRangeIndex());
}

} // namespace qf::app
