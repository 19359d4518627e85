// The more-games panel's screen as its controller drives it: it builds
// itself for a controller, stands as the root of the panel's window, loads
// the panel page, opens a tapped link outside and saves the page it shows as
// the offline copy. The screens are installed by a factory (the bridge
// installs the view kit's); with none installed no panel can be made, and
// opening one answers 0.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zorb {

class PVQController;

class PVQViewController {
public:
    virtual ~PVQViewController() = default;
    virtual void initPVQView(PVQController& controller) = 0;
    // The screen becomes the root of the panel's window, which becomes
    // visible and the key window; and back out of it.
    virtual void ShowInWindow() = 0;
    virtual void RemoveFromWindow() = 0;
    virtual void displayWebView(const std::string& url) = 0;
    virtual void openTargetURL() = 0;
    // The page shown becomes the offline copy (the screen ends in
    // `MTXPVQ_Save` with false).
    virtual void savePageCopy() = 0;
    // The screen's size in points.
    virtual double GetWidth() const = 0;
    virtual double GetHeight() const = 0;
    // The device is a tablet: the panel asks for the tablet's page.
    virtual bool IsTablet() const { return false; }
};

using PVQViewFactory = std::function<std::unique_ptr<PVQViewController>()>;
// An empty factory removes the installed one.
void SetPVQViewFactory(PVQViewFactory factory);
// A new screen, or null while none is installed.
std::unique_ptr<PVQViewController> MakePVQView();
bool IsPVQViewFactoryInstalled();

} // namespace zorb
