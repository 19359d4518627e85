// The events of layouts: a change of the loaded texture packs (28), a change
// of language (29) and the clip events that nodes send their children or bubble up to their
// ancestors (30 to 34).
#pragma once

#include "qf/Event.h"
#include "qf/Symbol.h"

#include <memory>
#include <vector>

namespace qf {
class TextManager;
class TexturePack;
}

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {

class AnimationClip;

// The loaded texture packs changed, or a new layout wants its images: sprites
// look their images up again in `m_Packs`, in order. Without `m_Force` only
// sprites that have no image yet do.
class TexturePackChangedLayoutEvent
    : public BaseEvent<EventTexturePackChangedLayout, _TexturePackChangedLayoutEventName> {
public:
    TexturePackChangedLayoutEvent(std::vector<std::shared_ptr<TexturePack>> packs, bool force)
        : m_Packs(std::move(packs)), m_Force(force)
    {
    }

    std::vector<std::shared_ptr<TexturePack>> m_Packs;
    bool m_Force;
};

// The language changed: texts with a string identifier take their string
// from `m_TextManager` again.
class LocalizeLayoutEvent : public BaseEvent<EventLocalizeLayout, _LocalizeLayoutEventName> {
public:
    explicit LocalizeLayoutEvent(const TextManager* textManager) : m_TextManager(textManager) {}

    const TextManager* m_TextManager;
};

// A parent starts the clip `m_Name` on its direct children.
class ActivateClipLayoutEvent : public BaseEvent<EventActivateClipLayout, _ActivateClipLayoutEventName> {
public:
    ActivateClipLayoutEvent(Symbol name, float startTime, bool reversed, float speed, Node* sender)
        : m_Name(name), m_StartTime(startTime), m_Reversed(reversed), m_Speed(speed), m_Sender(sender)
    {
    }

    Symbol m_Name;
    float m_StartTime;
    bool m_Reversed;
    float m_Speed;
    Node* m_Sender;
};

// What happened to a node's clip; it bubbles from the node to its ancestors.
class ClipSignalLayoutEvent : public BaseEvent<EventClipSignalLayout, _ClipSignalLayoutEventName> {
public:
    enum Code : int { CodeStarted = 0, CodeFinished = 1, CodeLooped = 2, CodeTurnedBack = 3, CodeTurnedForward = 4 };

    ClipSignalLayoutEvent(Symbol name, Node* node, int code) : m_Name(name), m_Node(node), m_Code(code) {}

    Symbol m_Name;
    Node* m_Node;
    int m_Code;
};

// A parent seeks the clips of its direct children.
class SetAnimationTimeLayoutEvent : public BaseEvent<EventSetAnimationTimeLayout, _SetAnimationTimeLayoutEventName> {
public:
    SetAnimationTimeLayoutEvent(float time, Node* sender) : m_Time(time), m_Sender(sender) {}

    float m_Time;
    Node* m_Sender;
};

// A parent stops the clip `m_Name` on its direct children.
class StopClipLayoutEvent : public BaseEvent<EventStopClipLayout, _StopClipLayoutEventName> {
public:
    StopClipLayoutEvent(Symbol name, Node* sender) : m_Name(name), m_Sender(sender) {}

    Symbol m_Name;
    Node* m_Sender;
};

// A timed event of a clip that a node's playback passed; it bubbles from the
// node to its ancestors. The texts are the clip's own, valid while the event
// is delivered.
class ClipEventLayoutEvent : public BaseEvent<EventClipEventLayout, _ClipEventLayoutEventName> {
public:
    ClipEventLayoutEvent(const char* eventType, const char* value, const AnimationClip* clip, Node* node)
        : m_EventType(eventType), m_Value(value), m_Clip(clip), m_Node(node)
    {
    }

    const char* m_EventType;
    const char* m_Value;
    const AnimationClip* m_Clip;
    Node* m_Node;
};

} // namespace qf::scene2d_new::layouts
