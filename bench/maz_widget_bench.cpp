// The character-creation screen's panel widget over the published layouts
// and the real layer, with a grown-up's tops list of 60 tops and 80 outfits:
// a switch to the tops panel (lists cleared into the pool, the panel's
// thumbnail packs reloaded, the lists refilled from the pool, the worn top
// selected) against building the same 60 items fresh from their layout; and
// matching what the Zeb wears against the 80 outfits against a plain loop
// scoring the same slots of the same outfits.
#include "BenchSupport.h"

#include "maz/ui/MAZLayerTestSupport.h"

#include "maz/MAZEditorUI.h"
#include "maz/ui/MAZListItemPart.h"
#include "toolkit/UIList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::app::MAZDescription;
using qf::app::MAZItem;
using qf::app::MAZLayer;
using qf::app::MAZListItemPart;
using qf::app::MAZWidget;
using qf::app::Symbol;
using qf::app::UIList;

constexpr int kBenchTops = 60;
constexpr int kBenchOutfits = 80;

const auto& kOutfitSlots = MAZWidget::kOutfitSlots;

// The published content, mounted before the application reads it.
struct BenchContent {
    BenchContent()
    {
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb",
                                                                              false);
    }
};

// The screen as its tests open it: the published content, a new game's
// first Zeb, the layer in a stack.
struct BenchScreen : BenchContent {
    BenchScreen()
    {
        m_Stack.SetSize(480, 320);
        m_Save = std::make_shared<qf::app::SaveGame>();
    }
    ~BenchScreen()
    {
        m_Stack.Clear();
        m_Screen.reset();
        qf::VFS::GetVFS()->Clear();
    }

    bool Open()
    {
        if (!m_Save->IsLoaded())
            return false;
        std::shared_ptr<qf::app::ZebRecord> zeb = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
        if (!zeb)
            return false;
        MAZDescription record;
        record.m_Age = MAZDescription::AgeAdult;
        record.m_Sex = MAZDescription::SexFemale;
        zeb->SetMAZDescription(record, MAZDescription::Default);
        zeb->SetFirstName(qf::String(L"Ada"));
        zeb->SetLastName(qf::String(L"Lovell"));
        m_Stack.Push(m_Application.m_Notifications);
        m_Stack.Push(m_Application.m_Fade);
        m_Screen = std::make_shared<MAZLayer>(m_Save, zeb, MAZLayer::kModeFromGame);
        m_Stack.InsertBelow(m_Application.m_Notifications, m_Screen);
        return m_Screen->GetMAZWidget() != nullptr && m_Screen->GetMAZEditor() != nullptr;
    }

    qf::app::test::HelpEvents m_Help;
    qf::zorb::RecordingTelemetry m_Telemetry;
    qf::app::test::ScreenApplication m_Application;
    qf::LayerStack m_Stack;
    std::shared_ptr<qf::app::SaveGame> m_Save;
    std::shared_ptr<MAZLayer> m_Screen;
};

std::unique_ptr<BenchScreen> g_Screen;
// The listed tops as the widget lists them, for the fresh build.
std::vector<const MAZItem*> g_Tops;
// The outfits in list order and the worn parts, for the plain loop.
std::vector<MAZDescription> g_Outfits;
Symbol g_Worn[4];
Symbol g_WornColor[4];

MAZWidget& Widget() { return *g_Screen->m_Screen->GetMAZWidget(); }

UIList* TopsList()
{
    const auto panel = Widget().GetPanels().find(Symbol(qf::app::CATEGORY_TOPS));
    if (panel == Widget().GetPanels().end())
        return nullptr;
    qf::app::MAZWidgetBase::ListData* record = panel->second.FindList(Symbol(qf::app::LIST_TORSO));
    return record != nullptr ? record->m_List.get() : nullptr;
}

void BM_TopsPanelSwitchPooled(benchmark::State& state)
{
    for (auto _ : state)
        Widget().ShowPanel(Symbol(qf::app::CATEGORY_TOPS));
    UIList* list = TopsList();
    state.counters["items"] = list != nullptr ? double(list->GetChildren().size()) : 0.0;
}
BENCHMARK(BM_TopsPanelSwitchPooled);

// The same items, each built from the item layout and set up as the list
// sets up a free, not-owned item, into a list of their own.
void BM_TopsBuiltFresh(benchmark::State& state)
{
    const CString layout = g_Screen->m_Screen->GetMAZLayerSetup().GetItemLayoutID();
    for (auto _ : state) {
        auto list = std::make_shared<UIList>(Symbol());
        for (const MAZItem* item : g_Tops) {
            const std::shared_ptr<MAZListItemPart> widget = qf::app::UILayoutFactory::CreateLayoutOfType<MAZListItemPart>(
                MAZWidget::CreateButtonID(item->m_Name, item->m_Color), layout);
            if (!widget)
                continue;
            widget->SetMAZItem(item);
            widget->SetList(list);
            widget->SetupFree();
            widget->SetupLocked(0);
            widget->SetThumbnail(item->m_Thumbnail);
            list->AddListItem(widget);
        }
        benchmark::DoNotOptimize(list->GetChildren().size());
    }
}
BENCHMARK(BM_TopsBuiltFresh);

void BM_UpdateSelectionForOutfit(benchmark::State& state)
{
    Widget().ShowPanel(Symbol(qf::app::CATEGORY_OUTFIT));
    UIList& list = *Widget().GetOutfitList();
    for (auto _ : state)
        Widget().UpdateSelectionForOutfit(list, MAZWidget::kUpdateSelectionSnap);
    state.counters["outfits"] = double(list.GetChildren().size());
}
BENCHMARK(BM_UpdateSelectionForOutfit);

// The same scores over the same outfits, the worn parts read beforehand.
void BM_PlainOutfitScoring(benchmark::State& state)
{
    for (auto _ : state) {
        const MAZDescription* best = nullptr;
        int bestScore = 0;
        for (const MAZDescription& outfit : g_Outfits) {
            int score = 0;
            int full = 0;
            int defined = 0;
            for (size_t slot = 0; slot < 4; ++slot) {
                const Symbol part = outfit.GetPart(*kOutfitSlots[slot]);
                if (part.IsEmpty())
                    continue;
                ++defined;
                if (part != g_Worn[slot])
                    continue;
                const bool sameColor = outfit.GetPartColor(*kOutfitSlots[slot]) == g_WornColor[slot];
                score += sameColor ? 3 : 2;
                full += sameColor ? 1 : 0;
            }
            if (full < 1 || score <= bestScore)
                continue;
            best = &outfit;
            bestScore = score;
            if (full == defined)
                break;
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PlainOutfitScoring);

// Copies of the first listed top under new names until the tops list holds
// 60; 80 outfits of what the Zeb wears, all but the last with other pants,
// so the match scores every one before the last completes it.
bool PrepareWidgetBench(const std::string& /*folder*/)
{
    g_Screen = std::make_unique<BenchScreen>();
    if (!g_Screen->Open()) {
        std::fprintf(stderr, "the screen did not open\n");
        return false;
    }
    MAZLayer& layer = *g_Screen->m_Screen;
    qf::app::MAZModelFactory& factory = g_Screen->m_Application.m_Factory;
    const Symbol baseModel = layer.GetMAZEditor()->GetMAZDescription().GetBaseModel();

    Widget().ShowPanel(Symbol(qf::app::CATEGORY_TOPS));
    UIList* list = TopsList();
    if (list == nullptr || list->GetChildren().empty()) {
        std::fprintf(stderr, "no tops listed (%s)\n", list == nullptr ? "no list" : "empty");
        return false;
    }
    const auto first = std::dynamic_pointer_cast<MAZListItemPart>(list->GetChildren().front());
    if (!first || first->GetMAZItem() == nullptr)
        return false;
    const MAZItem model = *first->GetMAZItem();
    vnstl::vector<MAZItem>* tops =
        factory.GetItemList(baseModel, MAZDescription::TorsoType.GetName(), false);
    if (tops == nullptr)
        return false;
    const size_t listed = list->GetChildren().size();
    for (size_t index = listed; index < size_t(kBenchTops); ++index) {
        MAZItem copy = model;
        copy.m_Name = Symbol(("bench_top_" + std::to_string(index)).c_str());
        tops->push_back(copy);
    }
    Widget().ShowPanel(Symbol(qf::app::CATEGORY_TOPS));
    if (list->GetChildren().size() != size_t(kBenchTops)) {
        std::fprintf(stderr, "%zu tops listed\n", list->GetChildren().size());
        return false;
    }
    for (const auto& child : list->GetChildren()) {
        if (const auto item = std::dynamic_pointer_cast<MAZListItemPart>(child))
            g_Tops.push_back(item->GetMAZItem());
    }

    vnstl::vector<MAZDescription>* outfits = factory.GetOutfitList(baseModel, true);
    if (outfits == nullptr)
        return false;
    MAZDescription worn = layer.GetMAZEditor()->GetMAZDescription();
    for (size_t slot = 0; slot < 4; ++slot) {
        g_Worn[slot] = layer.GetSelectedPart(*kOutfitSlots[slot]);
        g_WornColor[slot] = layer.GetPartSelectedColor(*kOutfitSlots[slot]);
    }
    outfits->clear();
    for (int index = 1; index <= kBenchOutfits; ++index) {
        MAZDescription outfit = worn;
        outfit.m_ShopId = Symbol(qf::app::SHOP_MAZ);
        outfit.m_UserSelectable = true;
        outfit.m_Type = MAZDescription::Default;
        outfit.m_UnlockEvent = Symbol();
        outfit.m_ListIndex = index;
        for (size_t slot = 0; slot < 4; ++slot)
            outfit.SetPart(*kOutfitSlots[slot], g_Worn[slot], g_WornColor[slot]);
        if (index < kBenchOutfits)
            outfit.SetPart(MAZDescription::LegsType, Symbol("bench_other_pants"), Symbol());
        outfits->push_back(outfit);
        g_Outfits.push_back(outfit);
    }
    Widget().ShowPanel(Symbol(qf::app::CATEGORY_OUTFIT));
    return Widget().GetOutfitList() && Widget().GetOutfitList()->GetChildren().size() == size_t(kBenchOutfits);
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareWidgetBench,
        "the character-creation screen with 60 tops and 80 outfits could not be opened",
        {{"tops panel switch, pooled / the same 60 items built fresh", "BM_TopsPanelSwitchPooled",
          "BM_TopsBuiltFresh", zt::bench::AtMost(0.7)},
         {"UpdateSelectionForOutfit over 80 outfits / a plain scoring loop", "BM_UpdateSelectionForOutfit",
          "BM_PlainOutfitScoring", zt::bench::AtMost(1.5)}},
        [] {
            g_Tops.clear();
            g_Outfits.clear();
            g_Screen.reset();
        });
}
