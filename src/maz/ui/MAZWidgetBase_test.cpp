// The appearance widgets' base: slide sounds on every transition, sounds
// through the game's sound manager, and the panel and list records.
#include "maz/ui/MAZWidgetBase.h"

#include "RecordingSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Checks the base class through what the sound manager receives and what its records hold. Each
// sound test creates a RecordingSoundManager before the widget and never passes it on, so a
// recorded event shows that the widget went through the global manager. Played reduces the
// recording to event names in order, which lets a test compare a whole sequence at once.
// ListOwningWidget exists because AdoptList is protected, and its records live as long as the
// widget.
std::vector<std::string> Played(const sound::RecordingSoundManager& sounds)
{
    std::vector<std::string> events;
    for (const auto& played : sounds.m_Played)
        events.emplace_back(played.m_Event.c_str());
    return events;
}

// A widget that makes records the way the screens do.
class ListOwningWidget : public MAZWidgetBase {
public:
    ListOwningWidget() : MAZWidgetBase(nullptr) {}
    ListData* Make(const char* listId)
    {
        return AdoptList(std::make_unique<ListData>(Symbol(listId), &MAZDescription::HairType,
                                                    [](const MAZItem&) { return true; }, CString("hair")));
    }
};

TEST(MAZWidgetBase, EveryTransitionPlaysItsSlideSoundEvenWhenTheMenuDoesNotMove)
{
    sound::RecordingSoundManager sounds;
    MAZWidgetBase widget(nullptr);
    widget.TransitionIn();
    EXPECT_EQ(widget.GetMenuState(), MenuWidget::MenuStateShown);
    // The menu is already shown here, so the second slide-on entry in the expected list can come
    // only from this call.
    widget.TransitionIn();
    widget.TransitionOut();
    EXPECT_EQ(widget.GetMenuState(), MenuWidget::MenuStateHidden);
    widget.TransitionOut();
    const std::vector<std::string> expected = { "sound/ui/mainmenu/mainmenuslideon", "sound/ui/mainmenu/mainmenuslideon",
                                                "sound/ui/mainmenu/mainmenuslideoff",
                                                "sound/ui/mainmenu/mainmenuslideoff" };
    EXPECT_EQ(Played(sounds), expected);
    // The slide sounds are played in 2D and must carry no position.
    for (const auto& played : sounds.m_Played)
        EXPECT_FALSE(played.m_Positioned);
}

TEST(MAZWidgetBase, SoundsAndClipSoundsGoThroughTheGameSoundManager)
{
    sound::RecordingSoundManager sounds;
    MAZWidgetBase widget(nullptr);
    widget.PlaySound(Symbol("SOUND_UI_MAZ_SELECTITEM"));
    EXPECT_EQ(Played(sounds), std::vector<std::string> { "sound/ui/maz/selectitem" });
    EXPECT_TRUE(widget.GetShopId() == Symbol());
    widget.SetShopId(Symbol(SHOP_MAZ));
    EXPECT_TRUE(widget.GetShopId() == Symbol(SHOP_MAZ));
}

TEST(MAZWidgetBase, ListRecordsTakeTheirListIdAndTargetTheDefaultDescriptionUnlessTold)
{
    // This record stays on the stack and is not adopted; the null third argument gives it an empty
    // filter.
    const MAZWidgetBase::ListData part(Symbol(LIST_HAIR), &MAZDescription::HairType, nullptr, CString("hair"));
    ASSERT_TRUE(part.m_List);
    EXPECT_TRUE(part.m_List->GetIdentifier() == Symbol(LIST_HAIR).GetSymbol());
    EXPECT_EQ(part.m_PartType, &MAZDescription::HairType);
    EXPECT_EQ(part.m_TargetDescriptionType, MAZDescription::Default);
    EXPECT_EQ(std::string(part.m_ThumbnailPack.c_str()), "hair");

    // The null here is the filter, not a part type: the CString in third place selects the outfit
    // constructor, which leaves m_PartType at its null default.
    const MAZWidgetBase::ListData outfits(Symbol(LIST_OUTFIT), nullptr, CString("outfits"), MAZDescription::Naked);
    ASSERT_TRUE(outfits.m_List);
    EXPECT_TRUE(outfits.m_List->GetIdentifier() == Symbol(LIST_OUTFIT).GetSymbol());
    EXPECT_EQ(outfits.m_PartType, nullptr);
    EXPECT_EQ(outfits.m_TargetDescriptionType, MAZDescription::Naked);
}

TEST(MAZWidgetBase, FindListSkipsNullEntriesAndAnswersTheFirstOfAnIdAndCopiesShareTheRecords)
{
    ListOwningWidget widget;
    MAZWidgetBase::ListData* firstHair = widget.Make("LIST_HAIR");
    MAZWidgetBase::ListData* secondHair = widget.Make("LIST_HAIR");
    MAZWidgetBase::ListData* head = widget.Make("LIST_HEAD");
    MAZWidgetBase::PanelData panel;
    // Searching for LIST_HAIR passes the null entry and head, then stops at firstHair; secondHair
    // has the same id but is not reached.
    panel.m_Lists = { nullptr, head, firstHair, nullptr, secondHair };

    EXPECT_EQ(panel.FindList(Symbol("LIST_HAIR")), firstHair);
    EXPECT_EQ(panel.FindList(Symbol("LIST_HEAD")), head);
    EXPECT_EQ(panel.FindList(Symbol("LIST_TORSO")), nullptr);
    // A panel without any records answers null as well.
    EXPECT_EQ(MAZWidgetBase::PanelData().FindList(Symbol("LIST_HAIR")), nullptr);

    const MAZWidgetBase::PanelData copy = panel;
    EXPECT_EQ(copy.FindList(Symbol("LIST_HAIR")), firstHair);
}

} // namespace
} // namespace qf::app
