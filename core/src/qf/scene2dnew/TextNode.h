// The 2D node that shows a string: its font, alignment, case transform,
// colour markup and overflow mode come from a text entity; a text too wide
// for its box can scroll round continuously or back and forth.
#pragma once

#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/scene2dnew/GlyphFormatBuffer.h"
#include "qf/scene2dnew/Primitive.h"
#include "qf/scene2dnew/TextAlignment.h"

#include <memory>
#include <string>

namespace qf {
class IFont;
}

namespace qf::scene2d_new {

namespace layouts {
class LocalizeLayoutEvent;
}

class Text : public Primitive {
public:
    enum Overflow : int { OverflowNone = 0, OverflowWrapped = 1, OverflowScrolling = 2, OverflowPingPong = 3 };
    enum CaseTransform : int { CaseNone = 0, CaseUpper = 1, CaseLower = 2, CaseMixed = 3 };
    // Continuous scrolling; then back and forth: paused at the start,
    // moving to the end, paused at the end, moving back.
    enum ScrollState : int {
        ScrollContinuous = 0,
        ScrollPausedAtStart = 1,
        ScrollMovingToEnd = 2,
        ScrollPausedAtEnd = 3,
        ScrollMovingBack = 4,
    };

    // The scroll of a text, carried over to a node that replaces it.
    struct ScrollInfo {
        float m_Width = -1.0f;
        float m_Offset = 0.0f;
        float m_Pause = 0.0f;
        int m_State = ScrollContinuous;
    };

    explicit Text(const std::shared_ptr<layouts::LayoutEntity>& entity);
    ~Text() override;

    const std::shared_ptr<IFont>& GetFont() const { return m_Font; }
    const String& GetText() const { return m_Text; }
    Symbol GetStringID() const { return m_StringID; }
    // Shows `text`; localisation no longer replaces it.
    void SetText(const String& text);
    // The text changes to this string at the next localisation event.
    void SetLocalizedText(Symbol stringID) { m_StringID = stringID; }
    // Stores `text` after the case transform and without its markup; it is
    // measured again before it is next drawn.
    void SetTextInternal(const String& text);
    bool OnLocalizeLayoutEvent(const layouts::LocalizeLayoutEvent& event);

    // Draw the text with the font's shadow and fill colour.
    void DrawString(SpriteGraphics& graphics, const BaseRectangle<float>& box, const TextAlignment& alignment);
    void DrawString(SpriteGraphics& graphics, float x, float y, const TextAlignment& alignment);

    int GetContentWidth() const;
    int GetContentHeight() const;
    // The entity's overflow; without an entity, wrapped in a box of some
    // size and unwrapped otherwise.
    int GetOverflow() const;
    float GetMeasuredWidth() const { return m_MeasuredWidth; }
    const TextAlignment& GetAlignment() const { return m_Alignment; }

    bool OnEvent(const Event& event) override;
    void OnPrepare(SpriteGraphics& graphics) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;
    void DebugPrint(const std::string& prefix, const std::string& indent) override;
    void DumpStack(log::LogBuffer& log, int depth) override;
    virtual ScrollInfo GetScrollingInfo() const;
    // A pause of -1 stands for the usual pause.
    virtual void SetScrollingInfo(const ScrollInfo& info);

protected:
    // Its update is the node's and the scroll's.
    bool CanUpdateRest() const override;

private:
    // Whether the update leaves the scroll as it is.
    bool IsScrollIdle() const;
    const layouts::TextEntity* GetTextEntity() const;
    // The widths of the text and of the scrolling gap, when not yet measured.
    void Measure(SpriteGraphics& graphics);
    void DrawScrolling(SpriteGraphics& graphics);
    // Draws the shadow (without formats) when the font has one, then the
    // text in the fill colour with the node's formats.
    template <class DrawWithFormats>
    void DrawWithShadow(SpriteGraphics& graphics, DrawWithFormats&& draw);

    std::shared_ptr<IFont> m_Font;
    String m_Text;
    Symbol m_StringID;
    TextAlignment m_Alignment;
    // -1 until measured.
    float m_MeasuredWidth = -1.0f;
    float m_GapWidth = 0.0f;
    // Points in continuous scrolling; a fraction 0 to 1 back and forth.
    float m_ScrollOffset = 0.0f;
    // Seconds before the scroll moves.
    float m_ScrollPause = 0.0f;
    int m_ScrollState = ScrollContinuous;
    bool m_Formatting = false;
    GlyphFormatBuffer m_FormatBuffer;
};

} // namespace qf::scene2d_new
