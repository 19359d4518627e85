// Drives the HUD over the published "hud_maingame" with a byte script: hides,
// shows, flag sets and toggles, display modes, notices, taps on the info
// panel's expander, the device (a fresh layer), scene changes, refreshes,
// goal changes and frames. After every step the nodes heading for a shown
// state must be exactly those that a small model of the HUD's rules allows:
// the model keeps the inputs of the HUD's last refresh and applies the rules
// to them on its own.
//
// Input: a byte script, three bytes a step (operation, two argument bytes).
#include "HUDLayerTestSupport.h"

#include "qf/Event.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/ExpandablePanel.h"
#include "toolkit/GameUIEvents.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using qf::app::HUDLayer;

constexpr size_t kHUDFlagsMaxSteps = 256;

// What the HUD's rules read, and the nodes they allow.
struct HUDModel {
    bool m_Tablet = false;
    uint32_t m_Flags = 3;
    int32_t m_Mask = 0;
    bool m_Ready = false;
    bool m_TypeKnown = false; // HIDDEN until the first UpdateHUDType
    bool m_Town = false;      // the HUD type read at the last UpdateHUDType
    bool m_SceneTown = false; // what the scene shows now
    bool m_PlayerHere = true;
    bool m_Tutorial = false;
    bool m_Parallel = true;
    bool m_ForceSpend = false;
    bool m_UserExpanded = false;
    bool m_ForceCollapsed = false;
    uint32_t m_Shown = 0;

    bool Expanded() const { return m_UserExpanded && !m_ForceCollapsed; }

    // The nodes the flags ask for.
    uint32_t Requested() const
    {
        const uint32_t f = m_Flags;
        if (f & 0x041)
            return 0;
        if (f & 0x200)
            return 64;
        if (f & 0x014)
            return 0;
        if (f & 0x108)
            return 2;
        if (f & 0x080)
            return m_Tablet ? (2 | 16 | 1024) : 0;
        if (f & 0x002)
            return 0;
        return 2047;
    }

    // The nodes the device, the info panel, the tutorial, the HUD type and
    // the goals allow.
    uint32_t Allowed() const
    {
        uint32_t hidden = m_Tablet ? uint32_t(m_Mask) | 64 : (Expanded() ? 2015u : uint32_t(m_Mask));
        if (!m_Tutorial)
            hidden |= 32;
        const bool home = m_TypeKnown && !m_Town;
        const bool town = m_TypeKnown && m_Town;
        if (!home)
            hidden |= 4;
        if (!town)
            hidden |= 8;
        if (!m_Parallel)
            hidden |= 512;
        return 2047 & ~hidden;
    }

    // The HUD refreshes: the nodes follow, and the info panel's expander is
    // held shut while its node is away (which may refresh once more).
    void Refresh()
    {
        if (!m_Ready)
            return;
        const uint32_t visible = Requested() & Allowed();
        // The status panel heads for its state, HIDDEN until a type is known.
        m_Shown = m_TypeKnown ? visible : visible & ~1u;
        const bool collapse = (visible & 32) == 0;
        if (collapse != m_ForceCollapsed) {
            m_ForceCollapsed = collapse;
            Refresh();
        }
    }
    void UpdateHUDType()
    {
        m_TypeKnown = true;
        m_Town = m_SceneTown;
        Refresh();
    }
    void SetFlags(uint32_t clear, uint32_t set)
    {
        const uint32_t flags = set | (m_Flags & ~clear);
        if (flags == m_Flags)
            return;
        m_Flags = flags;
        Refresh();
    }
};

// The flag bits a script names: every bit of the word, known or not.
uint32_t HUDFlagsFromBytes(uint8_t a, uint8_t b)
{
    return (uint32_t(a) | (uint32_t(b) << 8)) & 0x7FF;
}

struct HUDFlagsRun {
    qf::app::HUDTestWorld& m_World;
    HUDModel m_Model;

    void NewHUD(bool tablet)
    {
        m_World.MakeHUD(tablet);
        m_World.m_Tutorial->SetInfoPanelPoppedUp();
        m_Model = HUDModel();
        m_Model.m_Tablet = tablet;
        m_Model.m_Tutorial = true;
        m_World.m_HUD->OnEvent(qf::LayerInsertEvent());
    }

    // A disagreement names both sides before it stops the run.
    void Check() const
    {
        HUDLayer& hud = *m_World.m_HUD;
        const bool rootVisible = hud.GetHUDRoot()->GetVisible();
        const uint32_t shown = m_World.ShownNodes();
        if (hud.GetHideFlags() == m_Model.m_Flags && hud.AreTransitionsReady() == m_Model.m_Ready &&
            rootVisible == ((m_Model.m_Flags & 0x041) == 0) && shown == m_Model.m_Shown)
            return;
        std::fprintf(stderr, "hud: flags %x ready %d root %d shown %x; model: flags %x ready %d shown %x\n",
                     hud.GetHideFlags(), hud.AreTransitionsReady(), rootVisible, shown, m_Model.m_Flags,
                     m_Model.m_Ready, m_Model.m_Shown);
        std::abort();
    }

    void Step(uint8_t op, uint8_t a, uint8_t b)
    {
        HUDLayer& hud = *m_World.m_HUD;
        HUDModel& model = m_Model;
        const uint32_t bits = HUDFlagsFromBytes(a, b);
        switch (op % 12) {
        case 0:
            hud.Hide(bits);
            model.SetFlags(0, bits);
            break;
        case 1:
            hud.Show(bits);
            model.SetFlags(bits, 0);
            break;
        case 2: {
            const uint32_t set = HUDFlagsFromBytes(b, a);
            hud.SetFlags(bits, set);
            model.SetFlags(bits, set);
            break;
        }
        case 3:
            hud.ToggleShow(bits);
            model.m_Flags ^= bits;
            model.Refresh();
            break;
        case 4:
            // A display mode: the mask waits for the next refresh.
            if (a % 3 == 0) {
                hud.DisplayAll();
                model.m_Mask = model.m_ForceSpend && model.m_SceneTown ? HUDLayer::kForceSpendMask : 0;
            } else if (a % 3 == 1) {
                hud.DisplayRadialOnly();
                model.m_Mask = HUDLayer::kRadialOnlyMask;
            } else {
                hud.DisplayMagnifyOnly();
                model.m_Mask = HUDLayer::kMagnifyOnlyMask;
            }
            break;
        case 5: {
            // A notice changes: 0x40 covers the HUD, with 0x200 it keeps the details.
            static constexpr int32_t kNotices[] = {0, 0x40, 0x240, 0x200};
            const int32_t notice = kNotices[a % 4];
            m_World.m_World.m_NotificationFlags = notice;
            hud.OnEvent(qf::BaseEvent<1008, qf::app::kTestNotificationChangedName>());
            if (notice & 0x40)
                model.SetFlags(0, (notice & 0x200) ? 0x100 : 0x010);
            else
                model.SetFlags(0x110, 0);
            break;
        }
        case 6: {
            // The player taps the info panel's expand button.
            // It opens unless it is open; a held-shut panel takes the
            // player's reason and stays shut.
            hud.GetInfoPanelExpander()->ToggleExpandState();
            model.m_UserExpanded = !model.Expanded();
            model.Refresh();
            break;
        }
        case 7:
            NewHUD((a & 1) != 0);
            break;
        case 8:
            // The scene changes under the HUD; UpdateHUDType reads it.
            switch (a % 4) {
            case 0:
                m_World.m_Scene.m_MapMode = model.m_SceneTown = !model.m_SceneTown;
                break;
            case 1:
                m_World.m_Player.m_Active = model.m_PlayerHere = !model.m_PlayerHere;
                break;
            case 2:
                m_World.m_Goals.m_Parallel = model.m_Parallel = !model.m_Parallel;
                break;
            default:
                m_World.m_Goals.m_ForceSpend = model.m_ForceSpend = !model.m_ForceSpend;
                break;
            }
            if (b & 1) {
                hud.UpdateHUDType();
                model.UpdateHUDType();
            }
            break;
        case 9:
            hud.OnEvent(qf::app::RefreshEvent(0));
            model.UpdateHUDType();
            break;
        case 10:
            hud.OnEvent(qf::BaseEvent<qf::app::EventGoalChanged, qf::app::kTestGoalChangedName>());
            if (model.m_ForceSpend && model.m_SceneTown)
                model.m_Mask = HUDLayer::kForceSpendMask;
            break;
        default:
            hud.OnUpdate(qf::Timestep(int32_t(a) * 4));
            if (!model.m_Ready && (model.m_Flags & 0x002) == 0) {
                model.m_Ready = true;
                model.m_Shown = 0;
            }
            break;
        }
        Check();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qf::app::HUDTestWorld* s_World = [] {
        auto* world = new qf::app::HUDTestWorld();
        world->Mount(ZT_PUBLISHED_CONTENT_DIR);
        return world;
    }();
    HUDFlagsRun run{*s_World, {}};
    run.NewHUD(size > 0 && (data[0] & 1) != 0);
    // Without its layout the HUD has nothing to show, and every check would
    // read a missing root: say what is wrong instead (a stale or unbuilt
    // published tree).
    if (s_World->m_HUD->GetHUDRoot() == nullptr) {
        std::fprintf(stderr, "hud_flags: no \"hud_maingame\" under %s; build the content first\n",
                     ZT_PUBLISHED_CONTENT_DIR);
        std::abort();
    }
    for (size_t i = 1, steps = 0; i + 2 < size && steps < kHUDFlagsMaxSteps; i += 3, ++steps)
        run.Step(data[i], data[i + 1], data[i + 2]);
    s_World->m_HUD.reset();
    return 0;
}
