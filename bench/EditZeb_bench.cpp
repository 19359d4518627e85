// The edit-Zeb shops over the published content, drawn on Mesa where a
// frame is drawn:
// - a stage frame of the salon's shop (the finger turns the Zeb, the camera
//   and the stage update, the 3D scene and the menus are drawn) against the
//   same 3D scene drawn through its camera as it stands, without updates or
//   menus;
// - the shop's subtotal over the four kinds of outfit with twelve parts
//   picked in each against summing the same items' prices from a vector;
// - a field read of the shops' data under eight overrides of that field
//   against reading the stored field alone.
#include "BenchSupport.h"

#include "maz/ui/EditZebStageTestSupport.h"

#include "LayerMesaFrame.h"
#include "maz/MAZDescription.h"
#include "maz/OverridableDataObject.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/FramePixels.h"
#include "qf/serialization/Database.h"
#include "worldview/ui/gamecamera/GameCameraMAZ.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::app::MAZDescription;
using qf::app::MAZItem;
using qf::app::MAZSalonLayer;
using qf::app::Symbol;

// The salon's shop open over the household's first Zeb, the camera at rest
// in the shop, the finger down on the stage. The frame comes first and goes
// last, so the scenes' buffers are let go with a context.
struct MesaFrameFirst {
    zt::LayerMesaFrame m_Frame { 480, 320 };
};
class SalonStage : public MesaFrameFirst, public qf::app::test::EditZebShopFixture {
public:
    void TestBody() override {}

    bool OpenShop()
    {
        if (!m_Frame.IsValid()) {
            std::fprintf(stderr, "no offscreen GL context\n");
            return false;
        }
        SetUpTestSuite();
        SetUp();
        if (!m_Save || !m_Save->IsLoaded() || !Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult))
            return false;
        m_Salon = Open("SHOP_SALON");
        if (!m_Salon->GetShopWidget() || !m_Salon->GetSelectWidget())
            return false;
        if (!UpdateUntil([&] { return m_Salon->GetTopWidget() == m_Salon->GetPreviousWidget(); }))
            return false;
        m_Salon->GetSelectWidget()->OnMenuResult(MAZSalonLayer::kResultAccepted);
        if (!UpdateUntil([&] {
                return m_Salon->GetTopWidget() == m_Salon->GetShopWidget() &&
                       m_Salon->GetTopWidget() == m_Salon->GetPreviousWidget() &&
                       !m_Salon->GetCamera()->IsTransitioning();
            }))
            return false;
        m_Salon->OnEvent(qf::PointerPressEvent(240.0f, 200.0f, 1));
        return m_Salon->GetZebModel() != nullptr && m_Salon->GetWorld() != nullptr &&
               m_Salon->GetWorld()->GetActiveCamera() != nullptr && m_Salon->GetBackground3DLayer() != nullptr;
    }

    void Close()
    {
        m_Salon.reset();
        TearDown();
        TearDownTestSuite();
    }

    using EditZebShopFixture::m_Application;
    using EditZebShopFixture::m_Stack;
    std::shared_ptr<MAZSalonLayer> m_Salon;
    qf::m3g::FramePixels m_Pixels;
};

std::unique_ptr<SalonStage> g_Stage;
// The same picks as the shop's editor holds, for the plain sum.
std::vector<const MAZItem*> g_Picked;

void BM_StageFrame(benchmark::State& state)
{
    float x = 240.0f;
    float step = 6.0f;
    for (auto _ : state) {
        // The finger goes back and forth across the middle.
        if (x > 300.0f || x < 180.0f)
            step = -step;
        x += step;
        g_Stage->m_Salon->OnEvent(qf::PointerMoveEvent(x, 200.0f, 1));
        g_Stage->m_Stack.OnUpdate(qf::Timestep(33));
        benchmark::DoNotOptimize(g_Stage->m_Frame.DrawStack(g_Stage->m_Stack, g_Stage->m_Pixels));
    }
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The background scene and the stage's world, each through the world's
// camera where it stands.
void BM_FixedCameraWorld(benchmark::State& state)
{
    MAZSalonLayer& salon = *g_Stage->m_Salon;
    ::m3g::World* world = salon.GetWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_Stage->m_Frame.DrawWith(
            [&](const boost::intrusive_ptr<::m3g::Renderer>& renderer) {
                salon.GetBackground3DLayer()->OnDraw(renderer);
                ::m3g::Camera* camera = world->GetActiveCamera();
                ::m3g::Transform cameraToWorld;
                camera->GetTransformTo(world, &cameraToWorld);
                renderer->SetCamera(camera, &cameraToWorld);
                renderer->Render(world);
            },
            g_Stage->m_Pixels));
    }
}
BENCHMARK(BM_FixedCameraWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShopSubtotal(benchmark::State& state)
{
    qf::app::MAZWidgetSalon& shop = *g_Stage->m_Salon->GetShopWidget();
    for (auto _ : state) {
        int points = 0;
        int coins = 0;
        shop.GetAndAdjustTotalItemCosts(points, coins, qf::app::MAZWidgetSalon::kSavedFundsAddUp);
        benchmark::DoNotOptimize(points + coins);
    }
}
BENCHMARK(BM_ShopSubtotal);

void BM_PricesSummedFromAVector(benchmark::State& state)
{
    for (auto _ : state) {
        int points = 0;
        int coins = 0;
        for (const MAZItem* item : g_Picked) {
            points += std::max(item->m_LifestylePointPrice, 0);
            coins += std::max(item->m_ZebcoinPrice, 0);
        }
        benchmark::DoNotOptimize(points + coins);
    }
}
BENCHMARK(BM_PricesSummedFromAVector);

// A shop entry as the data stores one: the field, and eight overrides of it
// for ages and sexes as the content gives them, the last one for a grown-up
// woman, so the walk meets every override and takes the last.
std::unique_ptr<qf::serialization::Database> g_Data;
qf::app::OverridableDataObject g_Overridden;
qf::serialization::Object g_Plain;
constexpr const char* kField = "item_layout";

bool PrepareOverrides()
{
    using qf::serialization::FieldType;
    g_Data = std::make_unique<qf::serialization::Database>();
    qf::serialization::Object shop = g_Data->CreateObject();
    shop.Set(kField, "btn_maz_item", FieldType(qf::serialization::TYPE_STRING, 0));
    struct Row {
        const char* m_Age;
        const char* m_Sex;
        const char* m_Value;
    };
    const Row rows[] = { { "infant", "", "btn_infant_item" },   { "toddler", "", "btn_toddler_item" },
                         { "child", "", "btn_child_item" },     { "tween", "", "btn_tween_item" },
                         { "teen", "", "btn_teen_item" },       { "elder", "", "btn_elder_item" },
                         { "adult", "male", "btn_man_item" },   { "adult", "female", "btn_woman_item" } };
    qf::serialization::Array overrides =
        shop.GetOrCreateArray("data_overrides", FieldType(qf::serialization::TYPE_OBJECT, 0), int(std::size(rows)));
    for (int index = 0; index < int(std::size(rows)); ++index) {
        qf::serialization::Object entry = g_Data->CreateObject();
        entry.Set("field_id", kField, FieldType(qf::serialization::TYPE_STRING, 0));
        entry.Set("when_age", rows[index].m_Age, FieldType(qf::serialization::TYPE_SYMBOL, 0));
        if (*rows[index].m_Sex != '\0')
            entry.Set("when_sex", rows[index].m_Sex, FieldType(qf::serialization::TYPE_SYMBOL, 0));
        entry.Set("value", rows[index].m_Value, FieldType(qf::serialization::TYPE_STRING, 0));
        overrides.Set(index, entry);
    }
    MAZDescription woman;
    woman.m_Age = MAZDescription::AgeAdult;
    woman.m_Sex = MAZDescription::SexFemale;
    g_Overridden = qf::app::OverridableDataObject(shop, woman);
    g_Plain = shop;
    if (g_Overridden.GetCString(kField) != CString("btn_woman_item")) {
        std::fprintf(stderr, "the overrides read \"%s\"\n", g_Overridden.GetCString(kField).c_str());
        return false;
    }
    return true;
}

void BM_FieldUnderEightOverrides(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Overridden.GetCString(kField));
}
BENCHMARK(BM_FieldUnderEightOverrides);

void BM_PlainFieldRead(benchmark::State& state)
{
    for (auto _ : state) {
        const char* stored = g_Plain.Get(kField, "");
        benchmark::DoNotOptimize(CString(stored ? stored : ""));
    }
}
BENCHMARK(BM_PlainFieldRead);

// One item of the bench's own per part type, priced, picked for each of the
// four kinds in the shop's editor.
bool PreparePicks()
{
    qf::app::MAZEditor_New* editor = g_Stage->m_Salon->GetEditor();
    if (editor == nullptr)
        return false;
    qf::app::MAZModelFactory& factory = g_Stage->m_Application.m_Factory;
    const Symbol baseModel = editor->GetMAZDescription().GetBaseModel();
    int expectedCoins = 0;
    int expectedPoints = 0;
    for (int index = 0; index < MAZDescription::PartTypeCount; ++index) {
        const MAZDescription::PartType& type = *MAZDescription::PartTypes[index];
        vnstl::vector<MAZItem>* items = factory.GetItemList(baseModel, type.GetName(), true);
        if (items == nullptr)
            return false;
        MAZItem item;
        item.m_Name = Symbol(("bench_part_" + std::to_string(index)).c_str());
        item.m_Color = type.m_HasColor ? Symbol("bench_colour") : Symbol();
        item.m_ZebcoinPrice = 10 + index;
        item.m_LifestylePointPrice = index % 3 == 0 ? 2 : 0;
        items->push_back(item);
    }
    for (int kind = 0; kind < 4; ++kind) {
        for (int index = 0; index < MAZDescription::PartTypeCount; ++index) {
            const MAZDescription::PartType& type = *MAZDescription::PartTypes[index];
            const MAZItem* item = editor->FindItem(type, Symbol(("bench_part_" + std::to_string(index)).c_str()),
                                                   type.m_HasColor ? Symbol("bench_colour") : Symbol());
            if (item == nullptr) {
                std::fprintf(stderr, "no bench item for part type %d\n", index);
                return false;
            }
            editor->SetSelectedItem(MAZDescription::Type(kind), type, item);
            if (&type == &MAZDescription::RightEyeType)
                continue;
            g_Picked.push_back(item);
            expectedCoins += item->m_ZebcoinPrice;
            expectedPoints += item->m_LifestylePointPrice;
        }
    }
    int points = 0;
    int coins = 0;
    g_Stage->m_Salon->GetShopWidget()->GetAndAdjustTotalItemCosts(points, coins,
                                                                 qf::app::MAZWidgetSalon::kSavedFundsAddUp);
    if (coins != expectedCoins || points != expectedPoints) {
        std::fprintf(stderr, "the subtotal is %d Zebcoins and %d points, not %d and %d\n", coins, points,
                     expectedCoins, expectedPoints);
        return false;
    }
    return true;
}

bool PrepareEditZebBench(const std::string& /*folder*/)
{
    g_Stage = std::make_unique<SalonStage>();
    if (!g_Stage->OpenShop()) {
        std::fprintf(stderr, "the salon's shop did not open\n");
        return false;
    }
    return PreparePicks() && PrepareOverrides();
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareEditZebBench, "the salon's shop over the published content could not be prepared",
        {{"stage frame / the same 3D scene through a fixed camera, no menus", "BM_StageFrame", "BM_FixedCameraWorld",
          zt::bench::AtMost(1.3)},
         {"shop subtotal of 4 kinds x 12 parts / summing their prices from a vector", "BM_ShopSubtotal",
          "BM_PricesSummedFromAVector", zt::bench::AtMost(2.0)},
         {"field read under 8 overrides / a plain field read", "BM_FieldUnderEightOverrides", "BM_PlainFieldRead",
          zt::bench::AtMost(3.0)}},
        [] {
            g_Picked.clear();
            g_Overridden = qf::app::OverridableDataObject();
            g_Plain = qf::serialization::Object();
            g_Data.reset();
            if (g_Stage)
                g_Stage->Close();
            g_Stage.reset();
        });
}
