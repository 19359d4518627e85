// Small pieces of interface that unrelated screens share: the motive icon
// and star rating of an object type, the ad widgets' callbacks around the
// store's loading notice and full-screen ads, the explanations shown when a
// house or a Zeb cannot be added yet, and the level at which the next Zeb
// may move in. No instances, no state.
#pragma once

#include "qf/String.h"
#include "savegame/SaveGameBuildings.h"
#include "ui/dialogs/MessageBox.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class LayoutWidget;
class ObjectType;

class UICommon {
public:
    UICommon() = delete;

    // The store loading notice lasts this long before it gives up.
    static constexpr int32_t kLoadingNoticeMilliseconds = 15000;
    // The loading notice's type, by which a full-screen ad closes it.
    static constexpr int32_t kLoadingNoticeType = 28;
    static constexpr const char* kLoadingNoticeLayout = "confirmation_mtx_load_nocancel";

    // Shows the icon child of `icon` named by the type's icon type, else by
    // the motive of its first action, and plays the star clip of the type's
    // quality on `rating` when a rating applies (else hides it). A null type
    // changes nothing; an empty widget or node is skipped.
    static void SetMotiveIconAndRating(const ObjectType* type, const std::shared_ptr<LayoutWidget>& icon,
                                       const std::shared_ptr<scene2d_new::Node>& rating);

    // The ad widgets' callbacks; the ad network's context is ignored.
    // Queues the store's loading notice, which gives up with an error after
    // kLoadingNoticeMilliseconds.
    static void ShowBurstlyLoadingNotification(void* context);
    static void ShowTimeoutMessage();
    // Silences sound and music while a full-screen ad shows (and closes the
    // loading notice), and restores them when it is gone.
    static void OnBurstlyFullScreenShown(void* context);
    static void OnBurstlyFullScreenHidden(void* context);

    // Why a house or a Zeb cannot be added, by requirement code, with an
    // offer to buy the missing level where a level is missing. Codes without
    // an explanation show nothing.
    static void ShowAddHouseErrorMessage(SaveGameBuildings::AddHouseRequirementEnum code, const MessageBox::Handler& buy);
    static void ShowAddZebErrorMessage(SaveGameBuildings::AddZebRequirementEnum code, const MessageBox::Handler& buy);

    // The level at which the next Zeb can move into the town, as text, or
    // the text saying the town is full.
    static String GetNextZebUnlockLevelString();

    // A countdown in milliseconds that screens advance from their update,
    // once or repeating.
    struct CountdownTimer {
        int32_t m_Duration = 0;
        int32_t m_Remaining = 0;
        bool m_Active = false;
        bool m_Repeat = false;

        // Runs only with a positive duration; the time left is kept.
        void Start() { m_Active = m_Duration > 0; }
        // Counts `ms` down while running; true when it ran out in this step.
        // A repeating timer starts over, another stops with 0 left.
        bool Update(int32_t ms)
        {
            if (!m_Active)
                return false;
            m_Remaining -= ms;
            if (m_Remaining > 0)
                return false;
            if (m_Repeat) {
                m_Remaining = m_Duration;
            } else {
                m_Remaining = 0;
                m_Active = false;
            }
            return true;
        }
    };
};

} // namespace qf::app
