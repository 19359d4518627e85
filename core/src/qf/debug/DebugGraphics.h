// A frame's world-space debug shapes (lines, arrows, axis crosses, boxes and
// labels), projected with the renderer's camera and drawn on top of the frame
// through the sprite batch, so they are never hidden and texts stay upright.
#pragma once

#include "qf/String.h"
#include "qf/math/Color.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector4.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace m3g {
class Renderer;
}

namespace qf {
class IFont;

namespace debug {

class DebugGraphics {
public:
    struct Line {
        // World-space points with w = 1.
        Vectormath::Aos::Vector4 m_Start;
        Vectormath::Aos::Vector4 m_End;
        Color m_Colour;
        // 0 a plain line, 1 an arrow whose head is at the end; others are
        // consumed undrawn.
        int m_Style = 0;
    };

    struct Text {
        Vectormath::Aos::Vector4 m_Position;
        String m_Text;
        Color m_Colour;
    };

    // A model's visual dump drawn into a batch: bones as transforms, markers
    // and lines, never their names. Defined beside the model's dump, which
    // owns the interface it implements.
    class VisualDumpTreeInterface;

    DebugGraphics();
    virtual ~DebugGraphics();

    // The transform's three axes, `length` long, in red, green and blue.
    void DrawTransform(const Vectormath::Aos::Matrix4& transform, float length);
    // A three-axis cross whose arms reach size / 2 either side of the point.
    // Instantiated for Vectormath's Vector3 and Point3, as are the others.
    template <typename T>
    void DrawMarker(const T& position, const Color& colour, float size);
    // Appends the twelve edges of the box between the two corners, style 0.
    template <typename T>
    void DrawAABB(const T& minimum, const T& maximum, const Color& colour);
    // A label centred on the point.
    template <typename T>
    void DrawString(const T& position, const String& text, const Color& colour);

    // Draws everything collected with the renderer's camera and viewport and
    // empties both lists. Segments are cut at the camera's near plane, so
    // nothing behind the camera is drawn mirrored; labels behind it are
    // skipped.
    void Flush(const boost::intrusive_ptr<::m3g::Renderer>& renderer);

    // Producers append to the lists directly; in insertion order.
    std::vector<Line> m_Lines;
    std::vector<Text> m_Texts;
    std::shared_ptr<IFont> m_Font;
};

} // namespace debug
} // namespace qf
