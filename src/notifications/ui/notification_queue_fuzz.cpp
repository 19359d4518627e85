// Bytes as a script over the notification queue and its two layers: arrivals
// of any type, priority, flags and readiness, checks on either layer, layers
// entering and leaving their stack, the minimum priority, closes (some of
// which take their time) and removals. After every step the queue's order,
// the shown widget and every widget's transition state must be those of a
// small model of the queue's rules kept beside it.
#include "notifications/ui/NotificationDirector.h"

#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationQueueTestSupport.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/layer/LayerStack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace {

using qf::app::NotificationDirector;
using qf::app::NotificationLayer;
using qf::app::NotificationWidget;

// Plays the input as steps on a real director and repeats each on Model, which holds the same
// queue as plain ids. A step is an operation byte and an argument byte, with a third byte when a
// widget is added. After each step the two sides are compared and a difference traps, so a failure
// points at the step just made. The ids tie the sides together: a widget's id is its index both in
// the widget list and in the model's entries.
class FuzzWidget final : public qf::app::test::ScriptedWidget {
public:
    FuzzWidget(NotificationDirector& director, int id, int type, int priority, uint16_t flags, bool ready, bool slow)
        : ScriptedWidget(director, type, priority, flags, ready, slow), m_ID(id)
    {
    }
    const int m_ID;
};

// The queue's rules, written plainly over widget ids.
struct Model {
    struct Entry {
        int m_Type;
        int m_Priority;
        uint16_t m_Flags;
        // This points into the widget itself; it stays valid because the widget list keeps each
        // widget until the run ends, even after its removal from the queue.
        bool* m_Ready;
        bool m_Slow;
        int m_State = NotificationWidget::TRANSITION_STATE_NONE;
    };
    std::vector<Entry> m_Entries;
    // The back is looked at first. Add places by rising priority, but PutBack appends whatever the
    // priority, so the list need not be sorted.
    std::list<int> m_Queue;
    // -1 means that nothing is shown, and m_CurrentLayer is then 0.
    int m_Displayed = -1;
    uint32_t m_CurrentLayer = 0;
    uint16_t m_Active = 0;
    int m_Minimum = 0;

    void TakeOff() { m_Displayed = -1, m_CurrentLayer = 0; }
    // The displaced widget goes to the back, where the next check looks first. Its transition
    // state is left as it was.
    void PutBack()
    {
        m_Queue.push_back(m_Displayed);
        TakeOff();
    }
    void Add(int id)
    {
        const Entry& e = m_Entries[id];
        // With flag 0x2 an arrival is dropped when its type is already shown or queued.
        if (e.m_Flags & 0x2) {
            bool found = m_Displayed >= 0 && m_Entries[m_Displayed].m_Type == e.m_Type;
            for (int queued : m_Queue)
                found = found || m_Entries[queued].m_Type == e.m_Type;
            if (found)
                return;
        }
        // With flag 0x1 a higher priority interrupts. If id 4 is shown at priority 1 and id 7
        // arrives at 2, the queue ends in 4, 7: the newcomer is tried first and the interrupted
        // one after it. Nothing is shown until the next check.
        if (m_Displayed >= 0 && (e.m_Flags & 0x1) && m_Entries[m_Displayed].m_Priority < e.m_Priority) {
            PutBack();
            m_Queue.push_back(id);
            return;
        }
        // Going in before the first entry of equal or higher priority puts a newcomer in front of
        // its equals; as checks start from the back, the older one is tried first.
        auto at = m_Queue.begin();
        while (at != m_Queue.end() && m_Entries[*at].m_Priority < e.m_Priority)
            ++at;
        m_Queue.insert(at, id);
    }
    void Check(uint32_t mask)
    {
        if (m_Displayed >= 0 || m_Queue.empty())
            return;
        // A widget interrupted during a slow close can be in the queue in the OUT state; it is
        // dropped here and not shown again.
        m_Queue.remove_if([this](int id) { return m_Entries[id].m_State == NotificationWidget::TRANSITION_STATE_OUT; });
        for (auto it = m_Queue.rbegin(); it != m_Queue.rend(); ++it) {
            Entry& e = m_Entries[*it];
            if ((e.m_Flags & mask) && e.m_Priority >= m_Minimum && *e.m_Ready) {
                m_Displayed = *it;
                m_CurrentLayer = mask;
                // Stepping the reverse iterator once and taking its base gives the forward
                // iterator to the same element. The entry stays usable afterwards because it lives
                // in m_Entries, not in the list.
                m_Queue.erase(std::next(it).base());
                // A widget put back earlier still has the SHOWN state, so this changes just those
                // that come from NONE.
                if (e.m_State == NotificationWidget::TRANSITION_STATE_NONE)
                    e.m_State = NotificationWidget::TRANSITION_STATE_SHOWN;
                return;
            }
            // An entry that can't show now but belongs to an active layer blocks those in front of
            // it. If 0x8 is active and the last entry has that flag but isn't ready, the check
            // ends; if none of its layers is active, it is passed over.
            if (e.m_Flags & m_Active)
                return;
        }
    }
    void Inactive(uint16_t mask)
    {
        m_Active &= uint16_t(~mask);
        // A widget that is already closing stays displayed when its layer leaves, so that its
        // transition can end.
        if ((m_CurrentLayer & mask) && m_Displayed >= 0 &&
            m_Entries[m_Displayed].m_State != NotificationWidget::TRANSITION_STATE_OUT)
            PutBack();
    }
    void Minimum(int p)
    {
        // Raising the minimum displaces a shown widget only if it has flag 0x1 and falls below the
        // new value; lowering it displaces nothing.
        if (p > m_Minimum && m_Displayed >= 0 && (m_Entries[m_Displayed].m_Flags & 0x1) &&
            m_Entries[m_Displayed].m_Priority < p)
            PutBack();
        m_Minimum = p;
    }
    void Remove(int id)
    {
        m_Queue.remove(id);
        if (m_Displayed == id)
            TakeOff();
    }
    void Close(int id)
    {
        Entry& e = m_Entries[id];
        // Closing does nothing to a widget that was not shown or is already on its way out.
        if (e.m_State != NotificationWidget::TRANSITION_STATE_IN && e.m_State != NotificationWidget::TRANSITION_STATE_SHOWN)
            return;
        // A slow widget keeps its place on the screen in the OUT state until operation 12 ends the
        // transition; a quick one is gone at once.
        if (e.m_Slow) {
            e.m_State = NotificationWidget::TRANSITION_STATE_OUT;
        } else {
            e.m_State = NotificationWidget::TRANSITION_STATE_NONE;
            Remove(id);
        }
    }
    // The shown widget is left alone here, because removing by type and closing by type treat it
    // differently.
    void DropType(int type)
    {
        m_Queue.remove_if([&](int id) { return m_Entries[id].m_Type == type; });
    }
};

constexpr int kTypes[] = { 0, 3, 4, 26 };
constexpr size_t kMaxWidgets = 48;

} // namespace

// Director, layers, stack and model are made anew for each input, so a failing input replays on
// its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto owner = std::make_shared<NotificationDirector>();
    NotificationDirector& director = *owner;
    qf::LayerStack stack;
    const std::shared_ptr<NotificationLayer> layers[2] = {
        std::make_shared<NotificationLayer>(owner, uint16_t(0x4)),
        std::make_shared<NotificationLayer>(owner, uint16_t(0x8)),
    };
    bool inStack[2] = { false, false };
    Model model;
    std::vector<std::shared_ptr<FuzzWidget>> widgets;
    // Readiness lives in the widget; the model reads the same flag.
    widgets.reserve(kMaxWidgets);

    size_t at = 0;
    // Past the end this yields 0, so a last step cut short still runs with zero bytes.
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t op = next() % 13;
        const uint8_t arg = next();
        // The argument wraps around the widgets made so far: 10 with 4 widgets picks id 2. Removed
        // widgets can be picked too.
        const auto pick = [&]() -> int { return widgets.empty() ? -1 : int(arg % widgets.size()); };
        switch (op) {
        case 0: {
            if (widgets.size() >= kMaxWidgets)
                break;
            const uint8_t more = next();
            const int id = int(widgets.size());
            const int type = kTypes[arg % 4];
            const int priority = (arg >> 2) % 4;
            // An argument of 14 gives type 4 and priority 3. A following byte of 0x19 gives flags
            // 0x9, not ready, and a quick close.
            const uint16_t flags = uint16_t(more & 0x0F);
            widgets.push_back(std::make_shared<FuzzWidget>(director, id, type, priority, flags, (more & 0x10) == 0,
                                                           (more & 0x20) != 0));
            // The entry must be in the model before Add, which looks it up by id.
            model.m_Entries.push_back({ type, priority, flags, &widgets.back()->m_Ready, widgets.back()->m_Slow });
            director.AddNotification(widgets.back());
            model.Add(id);
            break;
        }
        case 1:
        case 2: {
            NotificationLayer& layer = *layers[op - 1];
            // The check runs whether or not the layer is in the stack.
            director.CheckForNotification(&layer);
            model.Check(layer.GetFlagMask());
            break;
        }
        case 3:
        case 4: {
            const int which = op - 3;
            const uint16_t mask = uint16_t(layers[which]->GetFlagMask());
            if (inStack[which]) {
                // The director is not called here: it has to learn of the change through the
                // layer, while the model is told directly.
                stack.Remove(layers[which]);
                model.Inactive(mask);
            } else {
                stack.Push(layers[which]);
                model.m_Active |= mask;
            }
            inStack[which] = !inStack[which];
            break;
        }
        case 5:
            director.SetMinimumPriority(arg % 4);
            model.Minimum(arg % 4);
            break;
        case 6:
            if (const auto shown = director.GetDisplayedNotification()) {
                const int id = static_cast<FuzzWidget&>(*shown).m_ID;
                shown->CloseNotification();
                model.Close(id);
            }
            break;
        case 7:
            if (const int id = pick(); id >= 0) {
                director.RemoveNotification(widgets[id].get());
                model.Remove(id);
            }
            break;
        case 8: {
            const int type = kTypes[arg % 4];
            director.RemoveNotificationsOfType(type);
            model.DropType(type);
            // Removal by type takes the shown widget off without a transition, but leaves one that
            // is already closing.
            if (model.m_Displayed >= 0 && model.m_Entries[model.m_Displayed].m_Type == type &&
                model.m_Entries[model.m_Displayed].m_State != NotificationWidget::TRANSITION_STATE_OUT)
                model.TakeOff();
            break;
        }
        case 9: {
            const int type = kTypes[arg % 4];
            director.CloseNotificationOfType(type);
            model.DropType(type);
            if (model.m_Displayed >= 0 && model.m_Entries[model.m_Displayed].m_Type == type)
                model.Close(model.m_Displayed);
            break;
        }
        case 10:
            director.RemoveAllNotifications();
            model.m_Queue.clear();
            model.TakeOff();
            break;
        case 11:
            if (const int id = pick(); id >= 0)
                widgets[id]->m_Ready = !widgets[id]->m_Ready;
            break;
        case 12:
            // A slow close ends: the widget lets itself go.
            if (const int id = pick(); id >= 0 && widgets[id]->GetTransitionState() == NotificationWidget::TRANSITION_STATE_OUT) {
                widgets[id]->OnTransitionOutEnded();
                model.m_Entries[id].m_State = NotificationWidget::TRANSITION_STATE_NONE;
                model.Remove(id);
            }
            break;
        }

        std::vector<int> queued;
        for (const auto& widget : director.GetQueuedNotifications())
            queued.push_back(static_cast<FuzzWidget&>(*widget).m_ID);
        // Passing both ends compares the lengths as well as the order.
        if (!std::equal(queued.begin(), queued.end(), model.m_Queue.begin(), model.m_Queue.end()))
            __builtin_trap();
        const auto& shown = director.GetDisplayedNotification();
        if ((shown ? static_cast<FuzzWidget&>(*shown).m_ID : -1) != model.m_Displayed)
            __builtin_trap();
        // Widgets that have left the queue are compared too, so a wrong state is caught before
        // they could be used again.
        for (size_t id = 0; id < widgets.size(); ++id) {
            if (widgets[id]->GetTransitionState() != model.m_Entries[id].m_State)
                __builtin_trap();
        }
        for (int which = 0; which < 2; ++which) {
            // The layers' masks differ, so at most one layer may hold the shown widget, and it
            // must be the one whose check brought it up.
            const bool holds = layers[which]->GetNotification() != nullptr;
            if (holds != (shown && model.m_CurrentLayer == layers[which]->GetFlagMask()))
                __builtin_trap();
        }
    }
    return 0;
}
