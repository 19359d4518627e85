// The programmable pipeline's stand-in for fixed-function state: one
// generated, compiled and linked program per state key, kept in a cache for
// the life of the renderer, with the tables the renderer fills its uniforms
// and attributes through.
#pragma once

#include "platform/opengles/Shader.h"
#include "platform/opengles/StateCache.h"
#include "qf/RefCounted.h"
#include "qf/renderer/FixedFunctionShaderText.h"
#include "qf/renderer/ShaderBinding.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>

namespace m3g {

class FixedFunctionShaderSupport {
public:
    using DebugOption = ShaderTextSettings::DebugOption;
    // Never a real key: bits 28 to 31 are always clear in one.
    static constexpr uint32_t kNoKey = 0xFFFFFFFFu;

    FixedFunctionShaderSupport();
    ~FixedFunctionShaderSupport();
    FixedFunctionShaderSupport(const FixedFunctionShaderSupport&) = delete;
    FixedFunctionShaderSupport& operator=(const FixedFunctionShaderSupport&) = delete;

    // Makes the key's program current (building it on first use) and returns
    // its binding, which stays current until the next call with another key.
    // A key equal to the last one costs no look-up.
    const qf::Ref<ShaderBinding>& BindProgram(uint32_t key)
    {
        // Inline up to the state cache: a frame changes programs draw by
        // draw, and most changes go to a key seen lately.
        if (key != m_CurrentKey) {
            const RecentBinding& recent = m_Recent[RecentSlot(key)];
            if (recent.m_Key == key && recent.m_Binding && !m_HeldBinding) {
                m_CurrentBinding = recent.m_Binding;
                m_CurrentKey = key;
            } else {
                ChangeProgram(key);
            }
        }
        qf::gles::UseProgram((*m_CurrentBinding)->m_Program);
        return *m_CurrentBinding;
    }
    // The cached binding of the key, built and cached on a miss.
    qf::Ref<ShaderBinding> LookupBinding(uint32_t key);
    // Generates, compiles and links the key's program. A program that fails
    // to link leaves the binding with program 0, which draws nothing.
    qf::Ref<ShaderBinding> CreateBinding(uint32_t key);

    qf::gles::Shader GenerateVertexShader(uint32_t key, const char* declarations = nullptr,
                                          const char* body = nullptr) const;
    qf::gles::Shader GeneratePixelShader(uint32_t key, const char* declarations = nullptr,
                                         const char* preBody = nullptr, const char* preFog = nullptr,
                                         const char* postFog = nullptr) const;

    // Hands out generic attribute locations from 0 and binds them to the
    // binding's program; call before linking.
    void BindAttributes(ShaderBinding& binding, uint32_t key) const;
    // Looks up the uniforms the key's program has; call after linking.
    void ExtractParameters(ShaderBinding& binding, uint32_t key) const;

    // The next BindProgram looks its key up again.
    void NotifyCacheInvalidation() { m_CurrentKey = kNoKey; }
    // Releases every cached binding; the current one stays until replaced.
    void ClearShaders();

    // Stores the option and drops every program, so the next draws use it.
    // An index outside the options changes nothing and reads false.
    void SetDebugOption(DebugOption option, bool value);
    bool GetDebugOption(DebugOption option) const;

    size_t GetCachedBindingCount() const { return m_Bindings.size(); }

private:
    // The debug options and what the current context's driver answers.
    ShaderTextSettings GetDeviceTextSettings() const;

    // The cache's entry of a key seen lately, in a slot picked by a
    // multiplicative hash: a program change every draw finds its binding
    // without the map's division. A slot of `kNoKey` is empty; the map's
    // entries stay where they are until ClearShaders empties both.
    struct RecentBinding {
        uint32_t m_Key = kNoKey;
        const qf::Ref<ShaderBinding>* m_Binding = nullptr;
    };
    static constexpr int kRecentSlotBits = 7;
    static size_t RecentSlot(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kRecentSlotBits); }
    void ForgetRecentBindings();
    // BindProgram's change of key when the recent slot does not settle it:
    // the map, a build on a miss, and the binding held past ClearShaders let go.
    void ChangeProgram(uint32_t key);

    vnstl::hash_map<uint32_t, qf::Ref<ShaderBinding>> m_Bindings;
    RecentBinding m_Recent[size_t(1) << kRecentSlotBits];
    uint32_t m_CurrentKey = kNoKey;
    // The current binding: the cache's own entry, so that a key change
    // moves no reference count, or `m_HeldBinding` when the cache does not
    // hold it (built by this key's look-up, or kept past ClearShaders).
    qf::Ref<ShaderBinding> m_HeldBinding;
    const qf::Ref<ShaderBinding>* m_CurrentBinding = &m_HeldBinding;
    // Only the debug options of these are kept; the device's answers are
    // read when a program is generated.
    ShaderTextSettings m_TextSettings;
};

} // namespace m3g
