// The layout factory over the game's whole table of widget class names:
// which class each name gives, the size a layout is built at, unknown
// layouts, and the cache's widget-class function around nested builds.
#include "toolkit/UILayoutFactory.h"

#include "LayoutFactoryTestSupport.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIListItem.h"
#include "maz/ui/MAZWidget.h"
#include "notifications/ui/MainMenuAboutWidget.h"
#include "qf/scene2dnew/Button.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "store/CurrencyStoreShowing.h"
#include "store/ui/BurstlyVNSquaredWidget.h"
#include "store/ui/MenuMTXCurrencyWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using qf::CString;
using qf::app::LayoutFactoryTestApplication;
using qf::app::LayoutWidget;
using qf::app::Scrollable;
using qf::app::UILayoutFactory;
using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::LayoutTestSave;
using qf::scene2d_new::layouts::SubLayoutEntity;
using qf::scene2d_new::layouts::Widget;
using qf::serialization::Object;

using WidgetCheck = std::function<bool(const Widget&)>;

template <class T>
WidgetCheck IsA()
{
    return [](const Widget& widget) { return dynamic_cast<const T*>(&widget) != nullptr; };
}

// The class itself, not one derived from it.
template <class T>
WidgetCheck IsExactly()
{
    // The typeid of a reference to a polymorphic object is that of its dynamic type, which is what
    // makes this stricter than a cast.
    return [](const Widget& widget) { return typeid(widget) == typeid(T); };
}

// The options are copied into the check, so it may outlive this call and be kept in a table of
// cases. A class derived from Scrollable passes too, as long as its options are equal.
WidgetCheck IsScroller(uint8_t options)
{
    return [options](const Widget& widget) {
        // The pointer form of the cast gives null for any other widget, so the options are only
        // read once the class is known.
        const auto* scroller = dynamic_cast<const Scrollable*>(&widget);
        return scroller != nullptr && scroller->GetOptions() == options;
    };
}

// Counts its calls and hands each entity to the application's factory.
struct CountingWidgetFunction {
    int m_Calls = 0;
    // The returned function holds this object and the factory by reference; both must live until
    // the build that uses it is over. The count goes up before the factory is asked, so an empty
    // answer is counted as well.
    UILayoutFactory::WidgetFunction Get(UILayoutFactory& factory)
    {
        return [this, &factory](const std::shared_ptr<LayoutEntity>& entity) {
            ++m_Calls;
            return factory.CustomWidgetFactory(entity);
        };
    }
};

TEST(UILayoutFactory, EachWidgetClassNameGivesItsClass)
{
    struct Case {
        const char* m_WidgetClass;
        WidgetCheck m_Expected;
        // Whether the widget-class function is expected to be called at all. It is false for an
        // entity without a class and for "Button", which get their widgets without it, and true
        // even for a name such as "Foo" that the table doesn't hold.
        bool m_FunctionAsked;
    };
    const Case cases[] = {
        {"Foo", IsExactly<LayoutWidget>(), true},
        // The default-widget function, not a bare engine widget.
        {"", IsExactly<LayoutWidget>(), false},
        {"Button", IsExactly<qf::scene2d_new::layouts::Button>(), false},
        {"ScrollVCX", IsScroller(22), true},
        {"ScrollHC", IsScroller(5), true},
        {"ScrollV", IsScroller(2), true},
        {"ScrollH", IsScroller(1), true},
        {"ScrollVC", IsScroller(6), true},
        // Names are matched with their case.
        {"scrollh", IsExactly<LayoutWidget>(), true},
        {"MAZ", IsExactly<qf::app::MAZWidget>(), true},
        {"MAZ_BABY", IsExactly<qf::app::MAZWidget>(), true},
        {"MAZ_TODDLER", IsExactly<qf::app::MAZWidget>(), true},
        {"Auto", IsExactly<LayoutWidget>(), true},
        {"MessageBox", IsExactly<LayoutWidget>(), true},
        {"UIButton", IsExactly<qf::app::UIButton>(), true},
        {"ZebsButton", IsExactly<qf::app::UIButton>(), true},
        {"ListItem", IsExactly<qf::app::UIListItem>(), true},
        {"MainMenuAbout", IsExactly<qf::app::MainMenuAboutWidget>(), true},
        {"MenuMTXCurrency", IsExactly<qf::app::MenuMTXCurrencyWidget>(), true},
        // An ad widget is an engine widget, not a game one.
        {"BurstlyVNSquared", IsExactly<qf::app::BurstlyVNSquaredWidget>(), true},
    };
    LayoutFactoryTestApplication application;
    LayoutTestLayouts db;
    // Layouts are named by the index of their case, so the loop below finds the layout of case i
    // as "classes_i", whatever characters the class name has.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Object layout = db.AddLayout(("classes_" + std::to_string(i)).c_str());
        layout.Set("widget_class", cases[i].m_WidgetClass);
    }
    // All layouts have to be in the database before this line, since it is saved and registered
    // once for the whole table of cases.
    qf::app::RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "factory_classes.sb"));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A new counter for each case, so the expected number below is 0 or 1 and not a running
        // total.
        CountingWidgetFunction function;
        const std::shared_ptr<Widget> root =
            UILayoutFactory::CreateLayout(CString(("classes_" + std::to_string(i)).c_str()),
                                          function.Get(application.GetFactory()));
        ASSERT_TRUE(root) << c.m_WidgetClass;
        EXPECT_TRUE(c.m_Expected(*root)) << c.m_WidgetClass << " gave " << typeid(*root).name();
        // One call at most, because each of these layouts has a root and no children.
        EXPECT_EQ(function.m_Calls, c.m_FunctionAsked ? 1 : 0) << c.m_WidgetClass;
        // The ordinary form asks the application's table the same way.
        const std::shared_ptr<Widget> ordinary = UILayoutFactory::CreateLayout(
            CString(("classes_" + std::to_string(i)).c_str()));
        // Both forms must agree on the exact class. The expected class was already checked on the
        // first root, so comparing the two roots is enough here.
        EXPECT_EQ(typeid(*ordinary), typeid(*root)) << c.m_WidgetClass;
    }
}

TEST(UILayoutFactory, TableHoldsTheGameHundredAndThreeNames)
{
    LayoutFactoryTestApplication application;
    // Adding a name to the game's table or taking one out changes this number. The contract test
    // compares the same count with the content's list, so the two have to be changed together.
    EXPECT_EQ(application.GetFactory().GetTypeNameCount(), 103u);
}

TEST(UILayoutFactory, ScrollerOptionsComeFromTheLettersAfterScroll)
{
    struct Case {
        const char* m_WidgetClass;
        uint8_t m_Options;
    };
    // Each letter adds one bit: H is 1, V is 2, C is 4, Y is 8 and X is 16. "ScrollVCX" gives 2 +
    // 4 + 16 = 22. In "ScrollHZV" the Z ends the reading, so the V is not counted and 1 remains.
    // In "ScrollScrollV" the letters start with the second "S", which ends the reading at once and
    // leaves 0.
    const Case cases[] = {
        {"ScrollVCX", 22}, {"ScrollHC", 5}, {"ScrollV", 2}, {"ScrollH", 1}, {"ScrollVC", 6},
        {"ScrollYX", 24},
        // Reading stops at the first other letter; repeats change nothing.
        {"ScrollHZV", 1}, {"ScrollHH", 1}, {"ScrollhV", 0},
        // The first "Scroll" starts the letters, wherever it is.
        {"PagedScrollV", 2}, {"ScrollScrollV", 0},
        {"Scroll", 0}, {"scrollh", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UILayoutFactory::ScrollerOptions(c.m_WidgetClass), c.m_Options) << c.m_WidgetClass;
        // An entity made by hand is enough, because the scroller function reads the class name
        // from the entity itself. The second check shows that the options worked out from the name
        // also reach the widget.
        auto entity = std::make_shared<SubLayoutEntity>(SubLayoutEntity::EntitySubLayout);
        entity->m_WidgetClass = c.m_WidgetClass;
        const auto widget = UILayoutFactory::ScrollerWidgetFactory(entity);
        // The scroller function makes a Scrollable even when the name has no option letters or no
        // "Scroll" in it; choosing which names go to it is left to the caller.
        EXPECT_TRUE(IsScroller(c.m_Options)(*widget)) << c.m_WidgetClass;
    }
}

TEST(UILayoutFactory, LayoutIsBuiltAtItsDefaultSizeElseTheScreenSize)
{
    struct Case {
        const char* m_Layout;
        bool m_HasDefaultSize;
        int m_DefaultWidth;
        int m_DefaultHeight;
        int m_Width;
        int m_Height;
    };
    const int screenWidth = LayoutFactoryTestApplication::kWidth;
    const int screenHeight = LayoutFactoryTestApplication::kHeight;
    // The screen size is used when there is no default size or when both parts are 0. Once one
    // part is not 0, the pair is taken as it stands: 300 by 0 stays 300 by 0 and the height isn't
    // filled in from the screen.
    const Case cases[] = {
        {"size_none", false, 0, 0, screenWidth, screenHeight},
        {"size_zero", true, 0, 0, screenWidth, screenHeight},
        {"size_both", true, 300, 200, 300, 200},
        // Both components are taken, also a 0.
        {"size_width", true, 300, 0, 300, 0},
        {"size_height", true, 0, 90, 0, 90},
    };
    LayoutFactoryTestApplication application;
    LayoutTestLayouts db;
    for (const Case& c : cases) {
        Object layout = db.AddLayout(c.m_Layout);
        // Leaving the entry out and writing 0 by 0 are two different inputs, so "size_none" must
        // not get an entry at all.
        if (c.m_HasDefaultSize)
            layout.Set("default_size", db.MakeSize(c.m_DefaultWidth, c.m_DefaultHeight));
    }
    qf::app::RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "factory_sizes.sb"));
    for (const Case& c : cases) {
        const auto root = UILayoutFactory::CreateLayout(c.m_Layout);
        const auto bounds = root->GetBounds();
        EXPECT_EQ(bounds.width, c.m_Width) << c.m_Layout;
        EXPECT_EQ(bounds.height, c.m_Height) << c.m_Layout;
    }
}

TEST(UILayoutFactory, UnknownLayoutGivesAChildlessWidgetOfTheScreenSize)
{
    LayoutFactoryTestApplication application;
    CountingWidgetFunction function;
    // No layouts are registered in this test. The untyped form still gives a widget for a name it
    // can't find, so its callers can't detect a missing layout by a null result.
    const auto root = UILayoutFactory::CreateLayout("no_such_layout", function.Get(application.GetFactory()));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(root->GetBounds().width, LayoutFactoryTestApplication::kWidth);
    EXPECT_EQ(root->GetBounds().height, LayoutFactoryTestApplication::kHeight);
    // The function isn't asked even though one was given: an unknown layout has no widget class to
    // look up.
    EXPECT_EQ(function.m_Calls, 0);
}

// Marks the widgets that the outer and the inner build's functions make.
class FactoryOuterWidget : public LayoutWidget {
public:
    using LayoutWidget::LayoutWidget;
};
class FactoryInnerWidget : public LayoutWidget {
public:
    using LayoutWidget::LayoutWidget;
};

// A widget whose constructor builds a layout of its own with a function of
// its own, as screens do.
class FactoryNestingWidget : public LayoutWidget {
public:
    // Runs while the outer build is still inside its own widget function, so for a time two builds
    // with different functions are active on the one cache.
    explicit FactoryNestingWidget(const std::shared_ptr<LayoutEntity>& entity)
        : LayoutWidget(entity)
    {
        // The inner function ignores the class name and makes a FactoryInnerWidget for each entity
        // it is asked about, which marks what the inner build made.
        m_Inner = UILayoutFactory::CreateLayout("nest_inner", [](const std::shared_ptr<LayoutEntity>& inner) {
            return std::make_shared<FactoryInnerWidget>(inner);
        });
    }
    // Holds the inner root, which is not added as a child, so the outer widget's children stay
    // unchanged and the test can still look at the inner tree afterwards.
    std::shared_ptr<Widget> m_Inner;
};

TEST(UILayoutFactory, NestedCreateLayoutPutsTheOuterFunctionBack)
{
    LayoutFactoryTestApplication application;
    LayoutTestLayouts db;
    db.AddLayout("nest_nesting").Set("widget_class", "Nesting");
    db.AddLayout("nest_plain").Set("widget_class", "Plain");
    Object outer = db.AddLayout("nest_outer");
    // The order matters: "first" starts the nested build and "second" is made after it, so the
    // second child shows which function is in place once the nested build has ended.
    db.AddEntity(outer, "first", db.MakeSubLayout("nest_nesting"));
    db.AddEntity(outer, "second", db.MakeSubLayout("nest_plain"));
    Object inner = db.AddLayout("nest_inner");
    db.AddEntity(inner, "only", db.MakeSubLayout("nest_plain"));
    qf::app::RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "factory_nested.sb"));

    LayoutCache* cache = LayoutCache::GetLayoutCache();
    // The cache is reached through a static function and is shared beyond this test, so its
    // function is kept here and put back on the last line.
    const LayoutCache::WidgetFactory before = cache->m_WidgetClassFactory;
    // Two starting states are tried, a function already set and none set, since putting back an
    // empty function is a case of its own.
    for (const bool emptyBefore : {false, true}) {
        // The sentinel refers to this local, which ends with the pass of the loop. The second pass
        // replaces the function before anything can call it again.
        int sentinelCalls = 0;
        if (emptyBefore)
            cache->m_WidgetClassFactory = nullptr;
        else
            cache->m_WidgetClassFactory = [&sentinelCalls](const std::shared_ptr<LayoutEntity>&) {
                ++sentinelCalls;
                return std::shared_ptr<Widget>();
            };
        // A capture on the heap: the function must stay whole while a
        // nested build runs inside it.
        const std::string nestingClass(64, 'N');
        const auto root = UILayoutFactory::CreateLayout(
            "nest_outer", [nestingClass](const std::shared_ptr<LayoutEntity>& entity) -> std::shared_ptr<Widget> {
                // The cast is unchecked and relies on each entity that reaches this function being
                // a SubLayoutEntity, as those of the layouts registered above are.
                const auto& widgetClass = static_cast<const SubLayoutEntity&>(*entity).m_WidgetClass;
                if (widgetClass == "Nesting") {
                    auto widget = std::make_shared<FactoryNestingWidget>(entity);
                    // Checked after the nested build has returned. If that build had destroyed or
                    // overwritten the function now running, the captured string would have gone
                    // with it.
                    EXPECT_EQ(nestingClass, std::string(64, 'N'));
                    return widget;
                }
                return std::make_shared<FactoryOuterWidget>(entity);
            });
        ASSERT_EQ(root->GetChildren().size(), 2u);
        const auto nesting = std::dynamic_pointer_cast<FactoryNestingWidget>(root->GetChildren()[0]);
        ASSERT_TRUE(nesting);
        ASSERT_EQ(nesting->m_Inner->GetChildren().size(), 1u);
        // The inner child has the class "Plain", which the outer function would turn into a
        // FactoryOuterWidget, so its type tells which function was asked.
        EXPECT_TRUE(std::dynamic_pointer_cast<FactoryInnerWidget>(nesting->m_Inner->GetChildren()[0]));
        // The entity after the nested build still goes to the outer function.
        EXPECT_TRUE(std::dynamic_pointer_cast<FactoryOuterWidget>(root->GetChildren()[1]));

        if (emptyBefore) {
            EXPECT_FALSE(cache->m_WidgetClassFactory);
        } else {
            ASSERT_TRUE(cache->m_WidgetClassFactory);
            // Still 0 after both builds: each of them used the function it was given and neither
            // fell through to the one that was in the cache before.
            EXPECT_EQ(sentinelCalls, 0);
            // Functions of this kind can't be compared with each other, so the one put back is
            // recognised by calling it and seeing the sentinel's count go from 0 to 1. Its empty
            // result isn't used.
            cache->m_WidgetClassFactory(root->GetLayoutEntity());
            EXPECT_EQ(sentinelCalls, 1);
        }
    }
    cache->m_WidgetClassFactory = before;
}

TEST(UILayoutFactory, EmptyEntriesAndFunctionsFallBackToLayoutWidget)
{
    // A registered function that gives nothing: the cache's default-widget
    // function makes a LayoutWidget.
    LayoutFactoryTestApplication application({
        {"Nothing", [](const UILayoutFactory::EntityPtr&) { return UILayoutFactory::WidgetPtr(); }},
        {"Button2", &UILayoutFactory::CreateWidgetOfType<qf::app::UIButton>},
    });
    LayoutTestLayouts db;
    // The root has no class, so only its two children depend on the table given to the application
    // above.
    Object layout = db.AddLayout("fallback_root");
    db.AddLayout("fallback_nothing").Set("widget_class", "Nothing");
    db.AddLayout("fallback_button").Set("widget_class", "Button2");
    db.AddEntity(layout, "a", db.MakeSubLayout("fallback_nothing"));
    db.AddEntity(layout, "b", db.MakeSubLayout("fallback_button"));
    qf::app::RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "factory_fallback.sb"));

    const auto entity = std::make_shared<SubLayoutEntity>(SubLayoutEntity::EntitySubLayout);
    entity->m_WidgetClass = "Nothing";
    // Asked directly, the factory gives nothing for this entry. The LayoutWidget found below for
    // the same class therefore comes from the cache's fallback and not from the table.
    EXPECT_FALSE(application.GetFactory().CustomWidgetFactory(entity));

    const auto root = UILayoutFactory::CreateLayout("fallback_root");
    ASSERT_EQ(root->GetChildren().size(), 2u);
    EXPECT_EQ(typeid(*root->GetChildren()[0]), typeid(LayoutWidget));
    EXPECT_EQ(typeid(*root->GetChildren()[1]), typeid(qf::app::UIButton));
    // An empty function: the default-widget function makes every entity.
    const auto plain = UILayoutFactory::CreateLayout("fallback_root", UILayoutFactory::WidgetFunction());
    ASSERT_EQ(plain->GetChildren().size(), 2u);
    EXPECT_EQ(typeid(*plain->GetChildren()[1]), typeid(LayoutWidget));
}

TEST(MenuMTXCurrencyWidget, ShowingFlagIsTheOneTheSaveReads)
{
    // The flag is shared by the whole process and is expected to be off at the start. The test
    // turns it off again at the end, so later tests find it as it was.
    EXPECT_FALSE(qf::app::IsCurrencyStoreShowing());
    qf::app::MenuMTXCurrencyWidget::SetActive(true);
    // Set through the widget class but read through the free function, which shows that both work
    // on the same state.
    EXPECT_TRUE(qf::app::IsCurrencyStoreShowing());
    EXPECT_TRUE(qf::app::MenuMTXCurrencyWidget::IsActive());
    qf::app::MenuMTXCurrencyWidget::SetActive(false);
    EXPECT_FALSE(qf::app::IsCurrencyStoreShowing());
}

} // namespace
