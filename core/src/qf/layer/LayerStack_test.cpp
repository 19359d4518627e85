// The layer stack: order with overlays, the layer events each change sends,
// events and updates from the top down, drawing from the topmost opaque
// layer, and changes made while the stack is being walked.
#include "qf/layer/LayerStack.h"

#include "qf/Event.h"
#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
#include "qf/layer/Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using qf::LayerStack;

// A layer that writes what happens to it into a shared log as "name:what".
class TestLayer : public qf::Layer {
public:
    // The log is held by reference, so it has to outlive the layer. The fixture sees to that by
    // declaring m_Log before everything that can own a layer.
    TestLayer(const char* name, Log& log) : Layer(name), m_Log(log) {}

    bool OnEvent(const qf::Event& event) override
    {
        switch (event.m_Type) {
        case qf::EventLayerExpose: Write("expose"); return false;
        case qf::EventLayerUnexpose: Write("unexpose"); return false;
        case qf::EventLayerInsert: Write("insert"); return false;
        case qf::EventLayerRemove: Write("remove"); return false;
        case qf::EventLayerResize: {
            // The type tag was checked by the case label, which is what makes the downcast to the
            // resize event valid.
            const auto& resize = static_cast<const qf::LayerResizeEvent&>(event);
            Write("resize " + std::to_string(resize.m_Width) + "x" + std::to_string(resize.m_Height));
            return false;
        }
        // Everything but the five layer events lands here and is logged as plain "event". The hook
        // runs after the entry is written and before the answer is returned, so a test can change
        // the stack in the middle of a walk. Layer events neither run the hook nor look at
        // m_Consumes.
        default:
            Write("event");
            if (m_OnEvent)
                m_OnEvent();
            return m_Consumes;
        }
    }
    void OnPrepare(const boost::intrusive_ptr<m3g::Renderer>&) override { Write("prepare"); }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override { Write("draw"); }
    bool OnUpdate(const qf::Timestep& timestep) override
    {
        // The milliseconds are part of the entry: Timestep(16) gives "A:update 16", and a lookup
        // through Names has to ask for exactly "update 16".
        Write("update " + std::to_string(timestep.GetMilliseconds()));
        if (m_OnUpdate)
            m_OnUpdate();
        return m_StopsUpdate;
    }
    bool IsOpaque() const override { return m_Opaque; }
    bool DrawsWhenHidden() const override { return m_DrawsWhenHidden; }

    // Switches and hooks that the tests set between walks. With the defaults a layer passes
    // everything on and hides nothing below it.
    bool m_Consumes = false;
    bool m_DrawsWhenHidden = false;
    bool m_StopsUpdate = false;
    bool m_Opaque = false;
    std::function<void()> m_OnEvent;
    std::function<void()> m_OnUpdate;

private:
    // Names splits an entry at its first colon, so a layer name must not contain one.
    void Write(const std::string& what) { m_Log.push_back(std::string(GetName()) + ":" + what); }
    Log& m_Log;
};

class LayerStackTest : public testing::Test {
protected:
    std::shared_ptr<TestLayer> Make(const char* name) { return std::make_shared<TestLayer>(name, m_Log); }

    // A, B and C pushed and the overlay O, as the application builds it.
    void BuildABCO()
    {
        // C is pushed after the overlay yet ends up below it, so the stack reads "ABCO" from the
        // bottom up. The log is emptied at the end so that a test sees only what its own changes
        // send.
        m_Stack.Push(A);
        m_Stack.Push(B);
        m_Stack.PushOverlay(O);
        m_Stack.Push(C);
        m_Log.clear();
    }

    // Joins the names from the bottom of the stack to the top. The result is unambiguous only
    // because the tests use one-letter names.
    std::string Order() const
    {
        std::string order;
        for (const auto& layer : m_Stack.GetLayers())
            order += layer->GetName();
        return order;
    }

    // The log entries of one kind ("draw", "event", ...), as the layer names.
    std::string Names(const std::string& what) const
    {
        // The whole text after the colon must match, not just its start. For a log of "O:event",
        // "C:event", "C:draw", asking for "event" gives "OC", in the order the calls were made.
        std::string names;
        for (const std::string& entry : m_Log) {
            if (entry.substr(entry.find(':') + 1) == what)
                names += entry.substr(0, entry.find(':'));
        }
        return names;
    }

    // The order of these members matters. Make binds each layer to m_Log while A, B, C and O are
    // being initialised, so the log must exist first. Destruction runs in reverse, so the log is
    // still there when the stack goes and layers can write to it until the end.
    Log m_Log;
    LayerStack m_Stack;
    std::shared_ptr<TestLayer> A = Make("A"), B = Make("B"), C = Make("C"), O = Make("O");
};

TEST_F(LayerStackTest, PushKeepsOverlaysOnTopAndTellsTheTopLayer)
{
    // Set while the stack is still empty: the stack remembers the size, and each layer pushed
    // later is told of it before its insert event.
    m_Stack.SetSize(320, 240);
    m_Log.clear();
    m_Stack.Push(A);
    m_Stack.Push(B);
    m_Stack.PushOverlay(O);
    m_Stack.Push(C);

    EXPECT_EQ(Order(), "ABCO");
    EXPECT_EQ(m_Stack.GetFirstOverlay(), O);
    EXPECT_EQ(C->GetStack(), &m_Stack);
    // Compared as a whole, so the sequence counts too: the old top is unexposed first, then the
    // new layer is sized, inserted and finally exposed.
    const Log expected = {
        "A:resize 320x240", "A:insert", "A:expose",
        "A:unexpose", "B:resize 320x240", "B:insert", "B:expose",
        "B:unexpose", "O:resize 320x240", "O:insert", "O:expose",
        // With an overlay present the overlay is unexposed and exposed again;
        // the pushed layer only hears that it was inserted.
        "O:unexpose", "C:resize 320x240", "C:insert", "O:expose",
    };
    EXPECT_EQ(m_Log, expected);
}

TEST_F(LayerStackTest, EventsGoFromTheTopDownUntilOneConsumesThem)
{
    // `offered` lists the layers that saw the event from the top down, including the one that
    // consumed it; `consumed` is what the stack's OnEvent returns.
    struct Case {
        const char* name;
        std::set<std::string> consumers;
        std::set<std::string> hidden;
        std::string offered;
        bool consumed;
    };
    // In "B consumes", O and C decline, B accepts and A is not asked although it would accept too,
    // which gives "OCB". In the last case the only consumer is hidden, so the event passes O, B
    // and A and the result is false.
    const Case cases[] = {
        {"overlay consumes", {"O"}, {}, "O", true},
        {"nobody consumes", {}, {}, "OCBA", false},
        {"B consumes", {"B", "A"}, {}, "OCB", true},
        {"hidden C is skipped", {"A"}, {"C"}, "OBA", true},
        {"hidden consumer is skipped", {"C"}, {"C"}, "OBA", false},
    };
    BuildABCO();
    for (const Case& c : cases) {
        for (const auto& layer : {A, B, C, O}) {
            // Both flags are written for all four layers in every round, so no case inherits a
            // setting from the one before.
            layer->m_Consumes = c.consumers.count(layer->GetName()) != 0;
            layer->SetVisible(c.hidden.count(layer->GetName()) == 0);
        }
        // Emptied after the flags are set, so that only the walk below is in the log.
        m_Log.clear();
        EXPECT_EQ(m_Stack.OnEvent(qf::Event(qf::EventGameFirst)), c.consumed) << c.name;
        EXPECT_EQ(Names("event"), c.offered) << c.name;
    }
}

TEST_F(LayerStackTest, DrawingStartsAtTheTopmostOpaqueVisibleLayerAndPreparingTakesAll)
{
    // The last member has a default, so the cases that don't need it can leave it out.
    struct Case {
        const char* name;
        std::set<std::string> opaque;
        std::set<std::string> hidden;
        std::string drawn;
        std::set<std::string> drawsWhenHidden = {};
    };
    // With A and C opaque, C is the topmost opaque layer and drawing starts there: "CO". A hidden
    // opaque layer covers nothing, so with B hidden drawing starts at A and passes over B: "ACO".
    const Case cases[] = {
        {"nothing opaque", {}, {}, "ABCO"},
        {"B opaque", {"B"}, {}, "BCO"},
        {"B opaque but hidden", {"B"}, {"B"}, "ACO"},
        {"A and C opaque", {"A", "C"}, {}, "CO"},
        {"opaque overlay", {"O", "A"}, {}, "O"},
        {"hidden layers are not drawn", {}, {"A", "O"}, "BC"},
        {"a hidden layer that shows something while hidden is drawn", {}, {"A", "O"}, "BCO", {"O"}},
    };
    BuildABCO();
    // A null renderer is enough, since TestLayer's prepare and draw handlers don't touch it.
    const boost::intrusive_ptr<m3g::Renderer> renderer;
    for (const Case& c : cases) {
        for (const auto& layer : {A, B, C, O}) {
            layer->m_Opaque = c.opaque.count(layer->GetName()) != 0;
            layer->m_DrawsWhenHidden = c.drawsWhenHidden.count(layer->GetName()) != 0;
            layer->SetVisible(c.hidden.count(layer->GetName()) == 0);
        }
        m_Log.clear();
        m_Stack.Prepare(renderer);
        m_Stack.Draw(renderer);
        // Preparing runs from the bottom up over all four layers in each case, hidden or covered;
        // only drawing depends on the flags.
        EXPECT_EQ(Names("prepare"), "ABCO") << c.name;
        EXPECT_EQ(Names("draw"), c.drawn) << c.name;
    }
}

TEST_F(LayerStackTest, UpdatesGoFromTheTopDownUntilAVisibleLayerStopsThem)
{
    struct Case {
        const char* name;
        std::set<std::string> stoppers;
        std::set<std::string> hidden;
        std::string updated;
    };
    // A hidden C is not updated at all, so its wish to stop the walk is not seen and B and A still
    // get their turn: "OBA". When O stops the walk, B's own flag plays no part.
    const Case cases[] = {
        {"nobody stops", {}, {}, "OCBA"},
        {"C stops", {"C"}, {}, "OC"},
        {"hidden stopper does not stop", {"C"}, {"C"}, "OBA"},
        {"overlay stops", {"O", "B"}, {}, "O"},
    };
    BuildABCO();
    for (const Case& c : cases) {
        for (const auto& layer : {A, B, C, O}) {
            layer->m_StopsUpdate = c.stoppers.count(layer->GetName()) != 0;
            layer->SetVisible(c.hidden.count(layer->GetName()) == 0);
        }
        m_Log.clear();
        m_Stack.OnUpdate(qf::Timestep(16));
        EXPECT_EQ(Names("update 16"), c.updated) << c.name;
    }
}

TEST_F(LayerStackTest, RemoveTellsTheLayerAndExposesTheNewTop)
{
    // P goes above O, which stays the lowest overlay, so the stack starts out as "ABCOP".
    auto P = Make("P");
    BuildABCO();
    m_Stack.PushOverlay(P);
    m_Log.clear();

    // C is unexposed as the top ordinary layer although two overlays lie above it. The expose goes
    // to P, the top of the whole stack, with no unexpose for P beforehand.
    EXPECT_TRUE(m_Stack.Remove(C));
    EXPECT_EQ(m_Log, (Log{"C:unexpose", "C:remove", "P:expose"}));
    EXPECT_EQ(C->GetStack(), nullptr);
    EXPECT_EQ(Order(), "ABOP");

    // The next overlay up becomes the lowest before anything else, so the
    // removed overlay counts as the top ordinary layer on its way out: it is
    // unexposed and the top of what remains is exposed.
    m_Log.clear();
    EXPECT_TRUE(m_Stack.Remove(*O));
    EXPECT_EQ(m_Log, (Log{"O:unexpose", "O:remove", "P:expose"}));
    EXPECT_EQ(m_Stack.GetFirstOverlay(), P);
    // The last overlay leaves the same way and there is none left.
    m_Log.clear();
    EXPECT_TRUE(m_Stack.Remove(P));
    EXPECT_EQ(m_Log, (Log{"P:unexpose", "P:remove", "B:expose"}));
    EXPECT_EQ(m_Stack.GetFirstOverlay(), nullptr);
    m_Stack.Push(C);
    EXPECT_EQ(Order(), "ABC");

    // A layer that is not in the stack hears of it; the stack stays.
    m_Log.clear();
    // The shared pointer form returns true even here and still sends O its remove event, so true
    // does not mean that the stack changed.
    EXPECT_TRUE(m_Stack.Remove(O));
    EXPECT_EQ(m_Log, (Log{"O:remove"}));
    EXPECT_EQ(Order(), "ABC");
    EXPECT_FALSE(m_Stack.Remove(*O)) << "the reference form finds nothing to remove";
}

TEST_F(LayerStackTest, InsertAndReplaceKeepTheirPlaceAndExposeOnlyTheTopOrdinaryLayer)
{
    // The steps build on one another: `order` is the stack after this step and all earlier ones,
    // so moving or dropping a step changes what the later ones must expect.
    struct Step {
        const char* name;
        std::function<bool(LayerStack&)> change;
        bool result;
        std::string order;
        Log events;
    };
    auto D = Make("D"), E = Make("E"), F = Make("F"), G = Make("G"), H = Make("H"), R = Make("R"), P = Make("P");
    // A missing anchor is treated differently by the two inserts: InsertAbove refuses and sends
    // nothing, while InsertBelow puts the layer on the very top, as H above O. Sizes are 0x0
    // because this test doesn't call SetSize.
    const Step steps[] = {
        {"above the top ordinary layer", [&](LayerStack& s) { return s.InsertAbove(C, D); }, true, "ABCDO",
         {"C:unexpose", "D:resize 0x0", "D:insert", "D:expose"}},
        {"above a lower layer", [&](LayerStack& s) { return s.InsertAbove(*A, E); }, true, "AEBCDO",
         {"E:resize 0x0", "E:insert"}},
        {"above a missing anchor", [&](LayerStack& s) { return s.InsertAbove(F, G); }, false, "AEBCDO", {}},
        {"below the lowest overlay", [&](LayerStack& s) { return s.InsertBelow(O, G); }, true, "AEBCDGO",
         {"G:resize 0x0", "G:insert"}},
        {"below a missing anchor", [&](LayerStack& s) { return s.InsertBelow(F, H); }, true, "AEBCDGOH",
         {"H:resize 0x0", "H:insert"}},
        {"replacing the top ordinary layer",
         [&](LayerStack& s) {
             // The outcome of Replace is checked through the order and the events; the true
             // returned here only fits the step to the table.
             s.Replace(*G, R);
             return true;
         },
         true, "AEBCDROH", {"G:unexpose", "G:remove", "R:resize 0x0", "R:insert", "R:expose"}},
        {"replacing the lowest overlay",
         [&](LayerStack& s) {
             s.Replace(O, P);
             return true;
         },
         true, "AEBCDRPH", {"O:remove", "P:resize 0x0", "P:insert"}},
        {"replacing a missing layer",
         [&](LayerStack& s) {
             s.Replace(F, O);
             return true;
         },
         true, "AEBCDRPH", {"F:remove"}},
    };
    BuildABCO();
    for (const Step& step : steps) {
        m_Log.clear();
        EXPECT_EQ(step.change(m_Stack), step.result) << step.name;
        EXPECT_EQ(Order(), step.order) << step.name;
        EXPECT_EQ(m_Log, step.events) << step.name;
    }
    // P took over O's role as lowest overlay along with its place. O stays without a stack because
    // the last step found no F to replace and did not add O.
    EXPECT_EQ(m_Stack.GetFirstOverlay(), P);
    EXPECT_EQ(G->GetStack(), nullptr);
    EXPECT_EQ(O->GetStack(), nullptr);
    EXPECT_EQ(R->GetStack(), &m_Stack);
}

TEST_F(LayerStackTest, ClearTakesTheOrdinaryLayersAndKeepsTheOverlays)
{
    BuildABCO();
    A->SetVisible(false);
    EXPECT_EQ(m_Stack.GetVisibleLayerCount(), 2) << "B and C; overlays do not count";

    m_Log.clear();
    m_Stack.Clear();
    // Only O, the top of the stack, is unexposed. The ordinary layers get just their remove event,
    // from the bottom up, and hidden A gets one as well.
    EXPECT_EQ(m_Log, (Log{"O:unexpose", "A:remove", "B:remove", "C:remove"}));
    EXPECT_EQ(Order(), "O");
    EXPECT_EQ(m_Stack.GetVisibleLayerCount(), 0);
    m_Stack.Push(A);
    EXPECT_EQ(Order(), "AO");
}

TEST_F(LayerStackTest, SetSizeSendsEveryLayerOneResize)
{
    BuildABCO();
    m_Stack.SetSize(1024, 768);
    EXPECT_EQ(Names("resize 1024x768"), "ABCO");
    // Four entries for four layers: no second resize and no other event came along.
    EXPECT_EQ(m_Log.size(), 4u);
    // TestLayer's handler doesn't store the size, so these values must reach the layer by another
    // way than the event handler.
    EXPECT_EQ(B->GetWidth(), 1024);
    EXPECT_EQ(B->GetHeight(), 768);
}

TEST_F(LayerStackTest, ChangesDuringAWalkShowFromTheNextWalkOn)
{
    BuildABCO();
    // O removes B while the event is on its way down: B still gets it.
    O->m_OnEvent = [&] { m_Stack.Remove(B); };
    m_Stack.OnEvent(qf::Event(qf::EventGameFirst));
    EXPECT_EQ(Names("event"), "OCBA");
    // Without this the second walk would remove B again and send it another remove event.
    O->m_OnEvent = nullptr;
    m_Log.clear();
    m_Stack.OnEvent(qf::Event(qf::EventGameFirst));
    EXPECT_EQ(Names("event"), "OCA");

    // A walk started inside another, after a change, takes a new snapshot
    // while the outer walk goes on with its own.
    auto D = Make("D");
    // The hook fires while C is being updated. The event walk inside it sees the new layer,
    // "ODCA", while the update walk carries on to A without D: "OCA".
    C->m_OnUpdate = [&] {
        m_Stack.Push(D);
        m_Stack.OnEvent(qf::Event(qf::EventGameFirst));
    };
    m_Log.clear();
    m_Stack.OnUpdate(qf::Timestep(1));
    EXPECT_EQ(Names("update 1"), "OCA");
    EXPECT_EQ(Names("event"), "ODCA");
}

TEST_F(LayerStackTest, ALayerOutlivingItsStackForgetsIt)
{
    // On the heap, so that the stack can be destroyed while the fixture still holds A and O.
    auto stack = std::make_unique<LayerStack>();
    stack->Push(A);
    stack->PushOverlay(O);
    stack.reset();
    EXPECT_EQ(A->GetStack(), nullptr);
    EXPECT_EQ(O->GetStack(), nullptr);
    // Changing visibility has to work on the layer alone, now that there is no stack to turn to.
    O->SetVisible(false);
    EXPECT_FALSE(O->IsVisible());
}

} // namespace
