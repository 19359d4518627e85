// A career or hobby as the "careers" data defines it: a handle on its entry,
// with its levels, optional work times and the texts, icons and dialog
// layouts the interface shows about it.
#pragma once

#include "savegame/CareerLevel.h"
#include "savegame/TimeRange.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class BoundEnumLayout;
} // namespace qf::serialization

namespace qf::app {

class Career {
public:
    // `requirementTypes` translates the stored requirement kinds of the
    // entry's database; null translates none.
    Career(const serialization::Object& entry, std::shared_ptr<const serialization::BoundEnumLayout> requirementTypes);

    // Points the handle at a new entry (a reload), with its database's kinds.
    void UpdateObject(const serialization::Object& entry,
                      std::shared_ptr<const serialization::BoundEnumLayout> requirementTypes);

    Symbol GetID() const { return GetSymbol("careerid"); }
    Symbol GetTargetAge() const { return GetSymbol("target_age"); }
    // The action a working Zeb performs.
    Symbol GetActionID() const { return GetSymbol("zeb_action"); }
    Symbol GetWorkplaceObjectType() const { return GetSymbol("workplace_object_type"); }
    int GetStartingLevel() const { return m_Entry.Get<int32_t>("starting_level", 0); }

    int GetLevelCount() const;
    // The index is held within [0, count]: the count itself (or more) gives
    // an empty level, a negative index the first.
    CareerLevel GetLevel(int index) const;

    int GetOptionalTimeRangeCount() const;
    bool HasOptionalTimeRanges() const { return GetOptionalTimeRangeCount() > 0; }
    // Every field at its default outside the list.
    TimeRange GetOptionalTimeRange(int index) const;

    Symbol GetDescription() const { return GetSymbol("description"); }
    Symbol GetWorkplaceDescription() const { return GetSymbol("workplace_description"); }
    Symbol GetWorkStartStringID() const { return GetSymbol("work_start_stringid"); }
    Symbol GetWorkEndStringID() const { return GetSymbol("work_end_stringid"); }
    Symbol GetPromotionStringID() const { return GetSymbol("promotion_string"); }
    Symbol GetFacebookShareCaption() const { return GetSymbol("facebook_share_caption"); }
    Symbol GetCannotWorkTitle() const { return GetSymbol("ui_cannot_work_title"); }
    Symbol GetCannotWorkLowNeedsText() const { return GetSymbol("ui_cannot_work_low_needs"); }
    Symbol GetCannotWorkWhileBusyText() const { return GetSymbol("ui_cannot_work_busy"); }
    Symbol GetFinishedWorkDayTitle() const { return GetSymbol("ui_finished_work_day_header"); }
    Symbol GetFinishedWorkDayText() const { return GetSymbol("ui_finished_work_day"); }
    Symbol GetQuitConfirmTitle() const { return GetSymbol("ui_quit_confirm_title"); }
    Symbol GetQuitConfirmedText() const { return GetSymbol("ui_quit_confirmed"); }
    Symbol GetQuitConfirmationText() const { return GetSymbol("ui_quit_confirmation"); }
    Symbol GetChangeConfirmationText() const { return GetSymbol("ui_change_career_confirmation"); }
    Symbol GetChangeCareerConfimationTitle() const { return GetSymbol("ui_change_career_header"); }
    Symbol GetSendToWorkMultipleTitle() const { return GetSymbol("ui_send_work_multiple_title"); }
    Symbol GetSendToWorkMultipleAlert() const { return GetSymbol("ui_send_work_multiple_alert"); }
    Symbol GetSendToWorkAlert() const { return GetSymbol("ui_send_work_alert"); }
    Symbol GetSendToWorkConfirmation() const { return GetSymbol("ui_send_work_confirmation"); }
    Symbol GetGenericTitle() const { return GetSymbol("ui_generic_message_title"); }
    Symbol GetJobDialogTitle() const { return GetSymbol("ui_select_career_heading"); }
    // The tablet's text on a tablet, the phone's otherwise.
    Symbol GetProgressTextFormat() const;

    CString GetIconFilename() const { return GetText("icon"); }
    CString GetCharacterBackgroundImage() const { return GetText("character_background_image"); }
    CString GetPromotionHeader() const { return GetText("promotion_header"); }
    CString GetPromotionLayout() const { return GetText("promotion_no_unlocks"); }
    CString GetPromotionLayoutWithUnlock() const { return GetText("promotion_new_unlock"); }
    CString GetPromotionLayoutWithNext() const { return GetText("promotion_next_unlock"); }
    CString GetPromotionLayoutWithUnlockAndNext() const { return GetText("promotion_new_unlock_and_next"); }
    CString GetDemotionLayout() const { return GetText("demotion"); }

    // The program's requirement kind of a stored one; -1 when the stored
    // name is not the program's.
    int GetRequirementType(int stored) const;

private:
    Symbol GetSymbol(const char* key) const { return m_Entry.Get<Symbol>(key, Symbol()); }
    CString GetText(const char* key) const { return m_Entry.Get<CString>(key, CString()); }

    serialization::Object m_Entry;
    std::shared_ptr<const serialization::BoundEnumLayout> m_RequirementTypes;
};

} // namespace qf::app
