/*
 * Turns a layout entity's text into drawn glyphs and runs the scroll of a text too wide for its
 * box. Setting a text applies the case transform, then reads the markup, and marks the width as
 * unmeasured; the next prepare or draw with a font measures it. The update advances a pause, an
 * offset and a state, but moves the offset only once a width is known. Drawing chooses by overflow
 * mode between a point, a box and a clipped band, and each way ends in the same drawing of shadow,
 * then fill.
 */
#include "qf/scene2dnew/TextNode.h"

#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextLayout.h"
#include "qf/scene2dnew/strings/TextManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace qf::scene2d_new {

namespace {

// The cache's settings of scrolling text; the same fixed values once the
// process's cache is gone.
struct TextScrollSettings {
    float m_Pause;
    // Used once, when a back-and-forth text is constructed; the pauses at later turns take
    // m_Pause.
    float m_FirstPingPongPause;
    float m_Speed;
    const String* m_Gap;
};

// Fetched afresh at each use and not stored, since m_Gap may point into the cache.
TextScrollSettings TextNodeScrollSettings()
{
    if (const layouts::LayoutCache* cache = layouts::LayoutCache::GetLayoutCache())
        return {cache->m_ScrollPause, cache->m_FirstPingPongPause, cache->m_ScrollSpeed, &cache->m_ScrollGap};
    // Static because the returned struct carries its address out of the function.
    static const String s_Gap(L"MM");
    return {2.0f, 3.0f, 40.0f, &s_Gap};
}

// Truncation toward zero, held inside int.
int TextNodeToInt(float value)
{
    // The negated comparison also catches NaN, which is not below zero and so gives 0. Casting a
    // float outside the range of int would be undefined.
    if (!(value > -2147483520.0f))
        return value < 0.0f ? -2147483647 : 0;
    // 2147483520 is the largest float below 2^31, so from there up the result is the largest int.
    if (!(value < 2147483520.0f))
        return 2147483647;
    return static_cast<int>(value);
}

} // namespace

// An entity that is missing or not a text entity leaves an empty text without a font, centred on
// the baseline.
Text::Text(const std::shared_ptr<layouts::LayoutEntity>& entity)
    : Primitive(entity), m_Alignment(TextAlignment::HCENTER, TextAlignment::BASELINE)
{
    String literal;
    const layouts::TextEntity* text = GetTextEntity();
    if (text != nullptr) {
        if (text->m_FontDescription != nullptr)
            m_Font = text->m_FontDescription->m_Font;
        literal = text->m_MockString;
        m_StringID = text->m_StringID;
        m_Alignment = TextAlignment(static_cast<TextAlignment::HorizontalAlignment>(text->m_HorizontalAlignment),
                                    static_cast<TextAlignment::VerticalAlignment>(text->m_VerticalAlignment));
        // Must be set before SetTextInternal below, which decides by it whether to read markup.
        m_Formatting = text->m_Formatting;
    }
    const TextScrollSettings settings = TextNodeScrollSettings();
    m_ScrollPause = settings.m_Pause;
    if (text != nullptr && text->m_Overflow == OverflowPingPong) {
        m_ScrollState = ScrollPausedAtStart;
        m_ScrollPause = settings.m_FirstPingPongPause;
    }
    // SetText would clear the string id just taken from the entity, and localisation would then
    // pass this node by.
    SetTextInternal(literal);
}

Text::~Text() = default;

const layouts::TextEntity* Text::GetTextEntity() const
{
    // The type is checked first because the static cast is valid only for a text entity; callers
    // have to handle null.
    if (!m_Entity || m_Entity->GetType() != layouts::BaseLayoutEntity::EntityText)
        return nullptr;
    return static_cast<const layouts::TextEntity*>(m_Entity.get());
}

void Text::SetText(const String& text)
{
    SetTextInternal(text);
    // The empty id is what OnLocalizeLayoutEvent tests before it replaces a text.
    m_StringID = Symbol();
}

void Text::SetTextInternal(const String& text)
{
    // A negative width makes Measure run again. Offset, pause and state stay, so a new text goes
    // on from the old one's scroll position.
    m_MeasuredWidth = -1.0f;
    WakeUpdate();
    int transform = CaseNone;
    if (const layouts::TextEntity* entity = GetTextEntity()) {
        transform = entity->m_CaseTransform;
        // Only CaseNone defers to the font description. CaseMixed on the entity keeps the text as
        // written even if the font asks for upper case.
        if (transform == CaseNone && entity->m_FontDescription != nullptr)
            transform = entity->m_FontDescription->m_CaseTransform;
    }
    String stored = transform == CaseUpper   ? Platform::StringToUpperCase(text)
                    : transform == CaseLower ? Platform::StringToLowerCase(text)
                                             : text;
    // Markup is read after the transform, so the tags have changed case with the text:
    // "[color=ff0000]hi" in upper case still comes out as "HI".
    m_Text = m_Formatting ? m_FormatBuffer.ParseString(stored) : std::move(stored);
}

bool Text::OnEvent(const Event& event)
{
    // The handler's result is dropped; the event goes on to Primitive either way, and its answer
    // is the one returned.
    if (event.m_Type == EventLocalizeLayout)
        OnLocalizeLayoutEvent(static_cast<const layouts::LocalizeLayoutEvent&>(event));
    return Primitive::OnEvent(event);
}

bool Text::OnLocalizeLayoutEvent(const layouts::LocalizeLayoutEvent& event)
{
    // SetTextInternal keeps the id, so the string is fetched again at each later event, for
    // instance after a change of language.
    if (m_StringID != Symbol() && event.m_TextManager != nullptr)
        SetTextInternal(event.m_TextManager->GetString(m_StringID));
    return false;
}

int Text::GetOverflow() const
{
    if (const layouts::TextEntity* entity = GetTextEntity())
        return entity->m_Overflow;
    // Applies only with no entity at all; an entity of another type gives OverflowNone even when
    // the box has a size.
    if (!m_Entity && m_Right - m_Left > 0.0f && m_Bottom - m_Top > 0.0f)
        return OverflowWrapped;
    return OverflowNone;
}

void Text::Measure(SpriteGraphics& graphics)
{
    // Zero counts as measured, as it is the true width of an empty text.
    if (m_MeasuredWidth >= 0.0f || !m_Font)
        return;
    m_MeasuredWidth = TextLayout::GetGlyphsWidth(graphics.GetGlyphs(m_Text, *m_Font));
    m_GapWidth = TextLayout::GetGlyphsWidth(graphics.GetGlyphs(*TextNodeScrollSettings().m_Gap, *m_Font));
    // A measured text may have a scroll to run.
    WakeUpdate();
}

void Text::OnPrepare(SpriteGraphics& graphics)
{
    Primitive::OnPrepare(graphics);
    if (!m_Font)
        return;
    // Done for a hidden text too, so that its scroll has a width to run on; only the glyph
    // preparation depends on visibility.
    Measure(graphics);
    if (GetVisible())
        graphics.GetGlyphBuffer().PrepareCharactersInString(m_Font, m_Text);
}

void Text::OnDraw(SpriteGraphics& graphics)
{
    if (!m_Font || !GetVisible())
        return;
    if (!BeginRender(graphics))
        return;
    // A draw may come without a prepare, or after the text has changed since; otherwise this
    // returns at once.
    Measure(graphics);
    graphics.SetFont(m_Font);
    int mode = GetOverflow();
    // A text narrower than its box has nothing to scroll and keeps its own alignment: 40 points
    // centred in 100 start at 30.
    if ((mode == OverflowScrolling || mode == OverflowPingPong) && m_MeasuredWidth < m_Right - m_Left)
        mode = OverflowWrapped;
    switch (mode) {
    case OverflowNone:
        DrawString(graphics, m_Left, m_Top, m_Alignment);
        break;
    case OverflowScrolling:
    case OverflowPingPong:
        DrawScrolling(graphics);
        break;
    default:
        DrawString(graphics, GetFloatBounds(), m_Alignment);
        break;
    }
    EndRender(graphics);
}

void Text::DrawScrolling(SpriteGraphics& graphics)
{
    const float boxWidth = m_Right - m_Left;
    float distance;
    if (m_ScrollState == ScrollContinuous) {
        // One period brings the repetition to where the text began. A text of 160 with a gap of 40
        // has a period of 200, so an offset of 230 becomes 30. The update only adds to the offset;
        // it is brought back here.
        const float period = m_MeasuredWidth + m_GapWidth;
        // At most two periods behind; anything further (a text that got
        // shorter) starts again.
        if (m_ScrollOffset > period)
            m_ScrollOffset -= period;
        if (m_ScrollOffset > period)
            m_ScrollOffset -= period;
        if (m_ScrollOffset > period)
            m_ScrollOffset = 0.0f;
        distance = m_ScrollOffset;
    } else {
        // Here the offset is a fraction of the overflow: 0.5 of a 160-point text in a box of 100
        // moves it 30 to the left.
        distance = m_ScrollOffset * (m_MeasuredWidth - boxWidth);
    }

    // A band of about one and a half lines above the box's bottom edge, in
    // layer coordinates.
    const BaseRectangle<int> box = GetBounds();
    const float lineHeight = m_Font->GetLineHeight();
    const Vectormath::Aos::Vector4& translation = graphics.GetTransform().getCol3();
    // Summed wide, as a box at the edge of the int range could overflow.
    const int64_t bandX = int64_t(box.x) + TextNodeToInt(translation.getX() + 0.5f);
    const int64_t bandY = int64_t(TextNodeToInt(static_cast<float>(int64_t(box.y) + box.height) - 1.5f * lineHeight)) +
                          TextNodeToInt(translation.getY() + 0.5f);
    graphics.PushClip();
    // Intersecting keeps the band inside any clip the caller has set; the pop at the end gives
    // that clip back.
    graphics.IntersectClip(BaseRectangle<float>{static_cast<float>(bandX), static_cast<float>(bandY),
                                                static_cast<float>(box.width),
                                                static_cast<float>(TextNodeToInt(1.65f * lineHeight))});

    // The distance alone places the text across the box, so the entity's horizontal alignment must
    // not shift it as well.
    const TextAlignment alignment(TextAlignment::LEFT, m_Alignment.GetVertical());
    BaseRectangle<float> target = GetFloatBounds();
    target.x -= distance;
    // Never narrower than the text, so that it stays on one line.
    target.width = m_MeasuredWidth + 1.0f;
    DrawString(graphics, target, alignment);
    target.x += m_MeasuredWidth + m_GapWidth;
    // At offset 150 the text of 160 with its gap of 40 repeats from x 50. Back and forth, the
    // repetition stays out of view: at the far end it would start at -60 + 200 = 140, beyond the
    // box's 100.
    if (target.x < m_Right)
        DrawString(graphics, target, alignment);
    graphics.PopClip();
}

// Calls `draw` once or twice, so it must be repeatable and must not use up what it captures.
template <class DrawWithFormats>
void Text::DrawWithShadow(SpriteGraphics& graphics, DrawWithFormats&& draw)
{
    const layouts::TextEntity* entity = GetTextEntity();
    const layouts::FontDescription* description = entity != nullptr ? entity->m_FontDescription : nullptr;
    const int lineSpacing = entity != nullptr ? entity->m_LineHeightModifier : 0;
    if (description != nullptr && description->m_Shadow) {
        // Colour and transform are both restored before the fill, which would otherwise be tinted
        // and shifted like the shadow.
        graphics.PushColor();
        graphics.MultiplyColor(description->m_ShadowColor);
        graphics.Push();
        graphics.Translate(description->m_ShadowOffsetX, description->m_ShadowOffsetY, 0.0f);
        // Without formats the markup's colours do not reach the shadow, which keeps its single
        // colour.
        draw(static_cast<GlyphFormatBuffer*>(nullptr), lineSpacing);
        graphics.Pop();
        graphics.PopColor();
    }
    // The fill colour tints this drawing only: a scrolling text draws twice,
    // and its repetition must not come out tinted twice.
    graphics.PushColor();
    if (description != nullptr)
        graphics.MultiplyColor(description->m_FillColor);
    draw(&m_FormatBuffer, lineSpacing);
    graphics.PopColor();
}

void Text::DrawString(SpriteGraphics& graphics, const BaseRectangle<float>& box, const TextAlignment& alignment)
{
    // Capturing by reference is enough, as DrawWithShadow calls the lambda before it returns.
    DrawWithShadow(graphics, [&](GlyphFormatBuffer* formats, int lineSpacing) {
        graphics.DrawString(m_Text, box, alignment, formats, lineSpacing);
    });
}

void Text::DrawString(SpriteGraphics& graphics, float x, float y, const TextAlignment& alignment)
{
    DrawWithShadow(graphics, [&](GlyphFormatBuffer* formats, int lineSpacing) {
        graphics.DrawString(m_Text, x, y, alignment, formats, lineSpacing);
    });
}

void Text::OnUpdate(const Timestep& timestep)
{
    Primitive::OnUpdate(timestep);
    const TextScrollSettings settings = TextNodeScrollSettings();
    const float seconds = static_cast<float>(timestep.GetMilliseconds()) * 0.001f;
    switch (m_ScrollState) {
    case ScrollContinuous:
        // The step that ends the pause does not move the text, and its surplus is dropped: after a
        // pause of 2 seconds, a first step of 2.5 leaves the offset at 0.
        if (m_ScrollPause > 0.0f)
            m_ScrollPause -= seconds;
        else if (m_MeasuredWidth > 0.0f)
            m_ScrollOffset += seconds * settings.m_Speed;
        break;
    case ScrollPausedAtStart:
    case ScrollPausedAtEnd:
        m_ScrollPause -= seconds;
        // Strictly below zero, so a pause that lands on exactly 0 waits for one more step.
        if (m_ScrollPause < 0.0f)
            m_ScrollState = m_ScrollState == ScrollPausedAtStart ? ScrollMovingToEnd : ScrollMovingBack;
        break;
    case ScrollMovingToEnd:
    case ScrollMovingBack: {
        const float range = m_MeasuredWidth - (m_Right - m_Left);
        // Also keeps the division below from a range of zero or less, when the text fits its box.
        if (m_MeasuredWidth < 0.0f || !(range > 0.0f))
            break;
        // The speed is in points and the offset a fraction: 0.7 seconds at 40 points a second over
        // a range of 80 is a step of 0.35.
        const float step = seconds * settings.m_Speed / range;
        if (m_ScrollState == ScrollMovingToEnd) {
            m_ScrollOffset += step;
            if (m_ScrollOffset > 1.0f) {
                // The overshoot is cut off, so the text rests exactly at its end.
                m_ScrollOffset = 1.0f;
                m_ScrollState = ScrollPausedAtEnd;
                m_ScrollPause = settings.m_Pause;
            }
        } else {
            m_ScrollOffset -= step;
            if (m_ScrollOffset < 0.0f) {
                m_ScrollOffset = 0.0f;
                m_ScrollState = ScrollPausedAtStart;
                m_ScrollPause = settings.m_Pause;
            }
        }
        break;
    }
    default:
        break;
    }
    // Checked after the state has advanced, so that a scroll with movement still to come is not
    // left resting.
    if (m_UpdateResting && !IsScrollIdle())
        m_UpdateResting = false;
}

// Has to change together with OnUpdate: a moving case called idle here would leave m_UpdateResting
// set.
bool Text::IsScrollIdle() const
{
    // The cases of the update above in which it moves neither the offset,
    // the pause nor the state.
    switch (m_ScrollState) {
    case ScrollContinuous:
        // A continuous text whose pause has run out is idle until it has a width; Measure then
        // wakes the update.
        return !(m_ScrollPause > 0.0f) && !(m_MeasuredWidth > 0.0f);
    case ScrollPausedAtStart:
    case ScrollPausedAtEnd:
        return false;
    case ScrollMovingToEnd:
    case ScrollMovingBack:
        return m_MeasuredWidth < 0.0f || !(m_MeasuredWidth - (m_Right - m_Left) > 0.0f);
    default:
        return true;
    }
}

bool Text::CanUpdateRest() const
{
    // A derived class may do more in its update than IsScrollIdle knows of, so only an exact Text
    // says yes.
    return typeid(*this) == typeid(Text);
}

int Text::GetContentWidth() const
{
    if (!m_Font)
        return 0;
    // One buffer shared by all nodes and refilled at each call, which saves allocations but means
    // calls must not overlap.
    static std::vector<const Glyph*> s_Glyphs;
    s_Glyphs.clear();
    m_Font->GetGlyphsForLayout(m_Text, s_Glyphs);
    float width = TextLayout::GetGlyphsWidth(s_Glyphs);
    // A text held to its box reports no more than the box: 160 points in 100 give 100.
    if (GetOverflow() != OverflowNone)
        width = std::min(width, m_Right - m_Left);
    return TextNodeToInt(width);
}

int Text::GetContentHeight() const
{
    if (!m_Font)
        return 0;
    // Unwrapped text counts as one line, without the entity's line height modifier.
    if (GetOverflow() == OverflowNone)
        return TextNodeToInt(m_Font->GetLineHeight());
    static std::vector<const Glyph*> s_Glyphs;
    s_Glyphs.clear();
    m_Font->GetGlyphsForLayout(m_Text, s_Glyphs);
    const layouts::TextEntity* entity = GetTextEntity();
    // The scrolling modes also report the wrapped height: 160 points in a box of 100 make two
    // lines, and with lines of 20 and a modifier of 3 that is 46.
    return TextNodeToInt(TextLayout::GetGlyphsHeight(s_Glyphs, m_Right - m_Left,
                                                     entity != nullptr ? entity->m_LineHeightModifier : 0));
}

Text::ScrollInfo Text::GetScrollingInfo() const
{
    return ScrollInfo{m_MeasuredWidth, m_ScrollOffset, m_ScrollPause, m_ScrollState};
}

void Text::SetScrollingInfo(const ScrollInfo& info)
{
    // A width of 0 or more counts as measured and stands until the text changes; the default of -1
    // has it measured anew.
    m_MeasuredWidth = info.m_Width;
    m_ScrollOffset = info.m_Offset;
    // Only exactly -1 is replaced; another negative value, as a pause that has run out leaves
    // behind, is kept.
    m_ScrollPause = info.m_Pause == -1.0f ? TextNodeScrollSettings().m_Pause : info.m_Pause;
    m_ScrollState = info.m_State;
    WakeUpdate();
}

void Text::DebugPrint(const std::string& /*prefix*/, const std::string& /*indent*/)
{
}

void Text::DumpStack(log::LogBuffer& /*log*/, int /*depth*/)
{
}

} // namespace qf::scene2d_new
