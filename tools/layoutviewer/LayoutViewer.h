// The layout viewer's engine half: it mounts the published interface set
// with one language's folders, loads its fonts, layouts, texture packs (the
// common pack's glyph region going to the glyph atlas) and string tables as
// the game does at start-up, instances a named layout at a
// size, plays clips, steps updates, delivers pointer events, switches the
// language, and draws frames into an offscreen target of the current GL
// context.
#pragma once

#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/strings/TextManager.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

namespace m3g {
class Background;
class OpenGLESRenderer;
}

namespace qf {
class Event;
namespace m3g {
class IFrameBuffer;
}
namespace scene2d_new::layouts {
class Widget;
}
}

namespace zt::layoutviewer {

class ViewerLayer;
class ViewerContextBinder;

class LayoutViewer {
public:
    // The published string tables the interface's texts come from (the
    // interface's own and the game's main table, which holds the start-up
    // screens' texts), and the localised pack that changes with the language.
    static constexpr const char* kStringTablePath = "/published/ui.sb";
    static constexpr const char* kMainStringTablePath = "/published/strings.sb";
    static constexpr const char* kLocalizedPackPath = "/published/texturepacks_ui/localized/ui_localized.m3g";

    LayoutViewer();
    ~LayoutViewer();
    LayoutViewer(const LayoutViewer&) = delete;
    LayoutViewer& operator=(const LayoutViewer&) = delete;

    // Shows `publishedFolder` at "/published" with the folders of `language`
    // over it, then loads the start-up set. False, with the reason, when the
    // folder or a start-up pack is missing or a pack is not valid.
    bool Load(const std::string& publishedFolder, const std::string& language, std::string& error);
    // Instances `layout` at width by height (-1 for the layout's default)
    // and gives its texts their strings. False for an unregistered name.
    bool Open(const std::string& layout, float width, float height, std::string& error);
    // Starts the clip `name` wherever a node lists it for its children;
    // false when none does.
    bool StartClip(const char* name);
    // One update of `milliseconds`.
    void Step(int milliseconds);
    // Delivers `event` to the open layout as the layer would; true when
    // something consumed it.
    bool Deliver(const qf::Event& event);
    // Mounts the folders of `language` instead, reloads the string tables
    // and the localised pack, and sends the open layout the localisation
    // event and the forced texture-pack event, as the game does.
    bool ChangeLanguage(const std::string& language, std::string& error);
    // Draws the open layout into a target of its size in the current GL
    // context and reads it back. False, with the reason, without a layout
    // or when the target cannot be made.
    bool Draw(qf::m3g::FramePixels& pixels, std::string& error);

    // Lets go of the offscreen target's GL objects; the context must be
    // current. Draw makes them again.
    void ReleaseTarget();

    // The size of the open layout's frame, in pixels.
    int GetFrameWidth() const;
    int GetFrameHeight() const;
    const std::shared_ptr<qf::scene2d_new::layouts::Widget>& GetRoot() const { return m_Root; }
    const qf::TextManager& GetStrings() const { return m_Strings; }
    const std::string& GetLanguage() const { return m_Language; }

private:
    bool Mount(const std::string& language, std::string& error);
    void Localize();

    std::string m_Published;
    std::string m_Language;
    qf::TextManager m_Strings;
    std::shared_ptr<qf::scene2d_new::layouts::Widget> m_Root;
    std::unique_ptr<ViewerLayer> m_Layer;
    std::unique_ptr<ViewerContextBinder> m_Binder;
    boost::intrusive_ptr<::m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<::m3g::Background> m_Background;
    int m_FrameWidth = 0;
    int m_FrameHeight = 0;
};

} // namespace zt::layoutviewer
