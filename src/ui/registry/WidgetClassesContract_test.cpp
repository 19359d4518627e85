// Every widget class name the content's layouts may give (the content's
// contract list) gives the widget class the game's table names for it, told
// by the class's own name.
#include "toolkit/UILayoutFactory.h"

#include "LayoutFactoryTestSupport.h"
#include "qf/scene2dnew/LayoutTestFiles.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using qf::app::LayoutFactoryTestApplication;
using qf::app::UILayoutFactory;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::LayoutTestSave;

// The class's full name, as the program spells it.
std::string ContractClassName(const qf::scene2d_new::layouts::Widget& widget)
{
    int status = 0;
    // With no buffer given, the call allocates the result itself, and the caller has to release it
    // with free, not delete.
    char* demangled = abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &status);
    // The text is copied into the string before the buffer is freed. If the name can't be turned
    // into readable form, the raw type name is used, so a failed comparison still prints
    // something.
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(widget).name();
    std::free(demangled);
    return name;
}

TEST(UILayoutFactory, EveryContractWidgetClassNameGivesItsClass)
{
    // Names whose class is not the one of the same name.
    const std::map<std::string, std::string> otherClasses = {
        {"MainMenuAbout", "MainMenuAboutWidget"}, {"MainMenuTutorial", "MainMenuTutorialWidget"},
        {"MenuMTXCurrency", "MenuMTXCurrencyWidget"}, {"MAZListItemGender", "UIListItem"},
        {"MAZ", "MAZWidget"}, {"MAZ_BABY", "MAZWidget"}, {"MAZ_TODDLER", "MAZWidget"},
        {"Auto", "LayoutWidget"}, {"Icon", "IconWidget"}, {"ItemCount", "ItemCountWidget"},
        {"ListItem", "UIListItem"}, {"MessageBox", "LayoutWidget"}, {"PagedScrollH", "PagedScrollList"},
        {"MotiveProgressBar", "ProgressBar"}, {"ScrollH", "Scrollable"}, {"ScrollHC", "Scrollable"},
        {"ScrollV", "Scrollable"}, {"ScrollVC", "Scrollable"}, {"ScrollVCX", "Scrollable"},
        {"ZebsButton", "UIButton"}, {"SingleAnim", "LayoutWidgetSingleAnimation"}, {"TextInput", "TextInputWidget"},
        {"PlantSeedListItem", "ContextMenuListItem"}, {"ActionProgressPanel", "ActionProgressDialog"},
        {"AddZebDialog", "AddHouseDialog"}, {"AddZebProgress", "TownProgressDialog"},
        {"DialogTutorialGoal", "GoalNotification"}, {"DialogTutorialGoalReward", "GoalRewardWidget"},
        {"BurstlyVNSquared", "BurstlyVNSquaredWidget"}, {"UsageSharing", "UsageSharingWidget"},
    };
    // The directory is a string literal set by the build, joined to the file name at compile time.
    std::ifstream file(ZT_CONTENT_CONTRACTS_DIR "/widget_classes.txt");
    ASSERT_TRUE(file) << ZT_CONTENT_CONTRACTS_DIR "/widget_classes.txt";
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);) {
        // The carriage return is removed first, so that a blank line with Windows line ends counts
        // as empty below. Lines that begin with # are not names.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    LayoutFactoryTestApplication application;
    // Needed besides the checks by name: a name the table doesn't hold gives a LayoutWidget, which
    // is also the expected class for "Auto" and "MessageBox". A name listed twice would also upset
    // the count.
    EXPECT_EQ(names.size(), application.GetFactory().GetTypeNameCount());
    LayoutTestLayouts db;
    // The class name is part of the layout's name, so the loop below can find each layout from the
    // name alone.
    for (const std::string& name : names)
        db.AddLayout(("contract_" + name).c_str()).Set("widget_class", name.c_str());
    qf::app::RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "factory_contract.sb"));
    for (const std::string& name : names) {
        const auto root = UILayoutFactory::CreateLayout(("contract_" + name).c_str());
        const auto other = otherClasses.find(name);
        // A name in the map takes the class given there, so "MAZ_BABY" is expected to give
        // "qf::app::MAZWidget". A name without an entry is expected to be the class's own name, so
        // "UIButton" would give "qf::app::UIButton".
        const std::string expected = "qf::app::" + (other != otherClasses.end() ? other->second : name);
        EXPECT_EQ(ContractClassName(*root), expected) << name;
    }
}

} // namespace
