// The career dialog's offers: what one shows and which press it answers.
#include "contextmenus/ui/CareerListItem.h"

#include "contextmenus/ui/CareerIcon.h"
#include "qf/Format.h"
#include "qf/scene2dnew/Sprite.h"
#include "savegame/Career.h"
#include "savegame/CareerLevel.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "ui/StringHelper.h"

namespace qf::app {
namespace {

// The name text id of the workplace type; "STRING_NULL" without one.
Symbol WorkplaceName(const Career& career)
{
    // Type 0 means no workplace and is not looked up; a missing factory or an unknown type ends in
    // the same fallback.
    const Symbol type = career.GetWorkplaceObjectType();
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* workplace = factory != nullptr && int(type) != 0 ? factory->GetObjectType(type) : nullptr;
    return workplace != nullptr ? workplace->GetDescription() : Symbol("STRING_NULL");
}

} // namespace

CareerListItem::CareerListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

CareerListItem::CareerListItem(const Symbol& identifier,
                               const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

CareerListItem::~CareerListItem() = default;

// Shared with CareerItem, whose pay and XP go through it too. A TextBox of that name takes the
// text itself; otherwise the widget sets the text on the node by name.
void CareerListItem::ShowNumber(LayoutWidget& widget, const char* node, int value)
{
    const String text = Format(String(L"{0:n}"), value);
    if (const auto box = widget.GetCastNodeNoCreate<TextBox>(CString(node)))
        box->SetText(text);
    else
        widget.SetStringValue(node, text);
}


void CareerListItem::Setup(const Career* career, int levelIndex, int shiftIndex, CareerItemState state,
                           const ButtonMethod& handler)
{
    // Stored even for a null career, so the members never describe an earlier offer; the nodes are
    // then left as they were.
    m_Career = career;
    m_LevelIndex = levelIndex;
    m_TimeRangeIndex = shiftIndex;
    m_State = state;
    if (career == nullptr)
        return;
    // With 3 shifts, indexes 0 to 2 name one; -1 or 3 falls back on the career's own description
    // and icon.
    const bool hasShift = shiftIndex >= 0 && shiftIndex < career->GetOptionalTimeRangeCount();
    const TimeRange shift = hasShift ? career->GetOptionalTimeRange(shiftIndex) : TimeRange();
    const CareerLevel level = career->GetLevel(levelIndex);
    // The hours are asked for with the index as given, not guarded by hasShift, so the level
    // itself decides what an index without a shift means.
    m_StartTime = level.GetHoursStart(shiftIndex);
    const StringHelper& strings = StringHelper::GetInstance();

    // A shift without a description of its own shows the career's.
    SetStringID("TEXT_CAREER", hasShift && int(shift.m_Description) != 0 ? shift.m_Description
                                                                          : career->GetDescription());
    ShowNumber(*this, "SALARY", level.GetIncome());
    ShowNumber(*this, "XP", level.GetXP());
    SetStringID("WHERE", WorkplaceName(*career));
    // Only the weekday bits name days; other flags (cheaper meals) are no day.
    SetStringValue("TEXT_DAYS", strings.DayFlagsToString(level.GetDayFlags(), false));
    SetStringValue("TEXT_HOURS", strings.WorkHoursToString(m_StartTime, level.GetHoursEnd(shiftIndex)));
    // The result is not used: when the image is not found, the sprite keeps the one it had.
    CareerIcon::Set(GetCastNodeNoCreate<scene2d_new::Sprite>(CString("CAREER_ICON")),
                    hasShift ? shift.m_Icon : career->GetIconFilename());

    // Exactly one of the two buttons shows: quit for the current job, yes for an offer, locked or
    // not.
    SetNodeVisibility("BTN_QUIT_JOB", state == CurrentJob);
    SetNodeVisibility("BTN_YES", state != CurrentJob);
    switch (state) {
    case CurrentJob:
        SetMethodForButton("BTN_QUIT_JOB", handler, Symbol());
        SetSingleAnimation(Symbol("ACTIVE"));
        break;
    case Available:
        SetMethodForButton("BTN_YES", handler, Symbol());
        break;
    case Locked:
        // BTN_YES is visible here too, but it gets no handler and the whole item is disabled.
        SetEnabled(false);
        break;
    }
}

} // namespace qf::app
