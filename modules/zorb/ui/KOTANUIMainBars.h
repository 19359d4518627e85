// The seam between the overlay's main controller and its two bars: what it
// asks of the navigation bar (its title and close control) and of the
// category bar (the category shown, the invites badge, which of its buttons
// take touches), and what the bars tell it. The bars' own views are built
// beside this controller; until they are joined to it, plain bars with a
// title, a close button and three category buttons stand here.
#pragma once

#include <memory>
#include <string>

namespace qf::ui {
class View;
}

namespace zorb {

// What the bars' buttons tell the main controller.
class KOTANUIBarsListener {
public:
    virtual ~KOTANUIBarsListener() = default;
    virtual void logoPressed() = 0;
    virtual void goToNewsFeed() = 0;
    virtual void goToFriends() = 0;
    virtual void goToProfile() = 0;
};

class KOTANUINavBarSeam {
public:
    virtual ~KOTANUINavBarSeam() = default;
    virtual const std::shared_ptr<qf::ui::View>& view() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual const std::string& title() const = 0;
    // The close control at the left edge (true) or the right.
    virtual void flipImage(bool flip) = 0;
};

class KOTANUICatBarSeam {
public:
    virtual ~KOTANUICatBarSeam() = default;
    virtual const std::shared_ptr<qf::ui::View>& view() = 0;
    // 0 selects none, 1 news, 2 friends, 3 profile.
    virtual void selectCat(int category) = 0;
    virtual int selectedCat() const = 0;
    // The selected category's name for telemetry.
    virtual std::string getCurrCatString() = 0;
    virtual void setNewsBadgeCounter(int count) = 0;
    virtual void flipNavImage(bool flip) = 0;
    // Whether the news, friends and profile buttons take touches.
    virtual void setCategoryButtonsEnabled(bool enabled) = 0;
};

std::unique_ptr<KOTANUINavBarSeam> MakeKOTANUINavBar(KOTANUIBarsListener& listener);
std::unique_ptr<KOTANUICatBarSeam> MakeKOTANUICatBar(KOTANUIBarsListener& listener);

} // namespace zorb
