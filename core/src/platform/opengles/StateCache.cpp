// The state cache: the pending and applied snapshots, the setters that write
// the pending one, and the flushes that send GL only what differs.
#include "platform/opengles/StateCache.h"

#include "platform/opengles/DispatchTable.h"

#include <cstring>

namespace qf::gles {

namespace {

// Collects GL state changes and sends them late, so that repeated or undone changes cost no GL
// call. Setters write the pending snapshot; a draw flushes it, comparing it with the applied
// snapshot, sending what differs and then recording it as applied. Texture uploads and clears
// flush only the part they depend on. State that the snapshots do not hold goes to GL at once.
// There is one cache for the process, not one per context, so ResetStateCache must run when a new
// context takes over.
struct StateCache {
    GLESState m_Pending;
    GLESState m_Applied;
    // The program has no pending half: UseProgram sends a change at once, and this is the last one
    // it sent.
    GLuint m_CurrentProgram = 0;
    // How many units, counted from unit 0, a flush visits. It only grows, up to 8, until a reset;
    // selecting GL_TEXTURE2 makes it 3, so units 0, 1 and 2 are visited.
    int32_t m_TextureUnitCount = 1;
};

// Plain data, constant-initialised: usable by any static's destructor.
constinit StateCache s_StateCache{};

const DispatchTable& CacheGL()
{
    return GetDispatchTable();
}

bool IsCachedUnit(int32_t unit)
{
    // Both ends matter: an enum below GL_TEXTURE0 subtracts to a negative unit, and GL_TEXTURE8
    // gives 8, one past the arrays.
    return unit >= 0 && unit < kCachedTextureUnits;
}

void RaiseTextureUnitCount(int32_t unit)
{
    if (IsCachedUnit(unit) && unit + 1 > s_StateCache.m_TextureUnitCount)
        s_StateCache.m_TextureUnitCount = unit + 1;
}

// Makes `unit` GL's active unit unless it already is.
void ActivateUnit(int32_t unit)
{
    // Compares with the applied unit, not the pending one. A flush moves GL's active unit as it
    // visits units, so the two can differ until a call needs the pending unit again.
    if (s_StateCache.m_Applied.m_ActiveTexture != unit) {
        CacheGL().ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        s_StateCache.m_Applied.m_ActiveTexture = unit;
    }
}

// The field of an integer texture-environment parameter; null for one the
// cache does not keep.
GLenum* FindEnvField(TextureEnvState& env, GLenum pname)
{
    // TexEnvi stores a parameter found here instead of sending it, so every field listed must also
    // be sent by FlushTextureEnv. A case added only here would swallow the change.
    switch (pname) {
    case GL_TEXTURE_ENV_MODE: return &env.m_Mode;
    case GL_COMBINE_RGB: return &env.m_CombineRGB;
    case GL_COMBINE_ALPHA: return &env.m_CombineAlpha;
    case GL_SRC0_RGB: return &env.m_SrcRGB[0];
    case GL_SRC1_RGB: return &env.m_SrcRGB[1];
    case GL_SRC2_RGB: return &env.m_SrcRGB[2];
    case GL_SRC0_ALPHA: return &env.m_SrcAlpha[0];
    case GL_SRC1_ALPHA: return &env.m_SrcAlpha[1];
    case GL_SRC2_ALPHA: return &env.m_SrcAlpha[2];
    case GL_OPERAND0_RGB: return &env.m_OperandRGB[0];
    case GL_OPERAND1_RGB: return &env.m_OperandRGB[1];
    case GL_OPERAND2_RGB: return &env.m_OperandRGB[2];
    case GL_OPERAND0_ALPHA: return &env.m_OperandAlpha[0];
    case GL_OPERAND1_ALPHA: return &env.m_OperandAlpha[1];
    case GL_OPERAND2_ALPHA: return &env.m_OperandAlpha[2];
    default: return nullptr;
    }
}

GLfloat* FindEnvScale(TextureEnvState& env, GLenum pname)
{
    // The two scales are separate from FindEnvField because their fields are floats, which TexEnvf
    // compares by bits.
    switch (pname) {
    case GL_RGB_SCALE: return &env.m_RGBScale;
    case GL_ALPHA_SCALE: return &env.m_AlphaScale;
    default: return nullptr;
    }
}

bool SameBits(GLfloat a, GLfloat b)
{
    // Comparing bits lets a NaN equal itself, where == would report a change each time; it also
    // treats 0.0 and -0.0 as different.
    return std::memcmp(&a, &b, sizeof(GLfloat)) == 0;
}

// A raster-block setter: the raster block turns dirty only on a change.
template <class T>
void SetRasterField(T& field, T value)
{
    // The comparison is with the pending value. Going from A to B and back to A leaves the block
    // dirty, but the flush then finds nothing different and sends nothing.
    if (field != value) {
        field = value;
        s_StateCache.m_Pending.m_RasterDirty = 1;
    }
}

TextureEnvState* PendingEnv()
{
    // The index needs no check here, because ActiveTexture refuses any unit outside 0 to 7 and a
    // reset puts it back to 0.
    return &s_StateCache.m_Pending.m_TextureEnvs[s_StateCache.m_Pending.m_ActiveTexture];
}

void SetCapability(GLenum cap, bool on)
{
    GLESState& pending = s_StateCache.m_Pending;
    const int32_t bit = GetBitOfCapability(cap);
    // Bit 0 is a valid answer (fog), so the test is for 0 and above, not for non-zero.
    if (bit >= 0) {
        if (on)
            pending.m_Capabilities |= 1u << bit;
        else
            pending.m_Capabilities &= ~(1u << bit);
    } else if (cap == GL_TEXTURE_2D) {
        // Texturing is switched per unit, so it lives with the pending unit and not in the
        // capabilities word.
        TextureUnitState& unit = pending.m_TextureUnits[pending.m_ActiveTexture];
        unit.m_Enabled = on ? 1 : 0;
        // Set even when nothing changed; FlushTextureUnit compares the values itself, so a
        // repeated request costs a visit but no Enable or Disable.
        unit.m_Dirty = 1;
    } else if (on) {
        // A capability the cache does not hold is sent immediately, so it can reach GL ahead of
        // cached changes that were requested earlier.
        CacheGL().Enable(cap);
    } else {
        CacheGL().Disable(cap);
    }
}

void SetVertexAttribArray(GLuint index, bool on)
{
    // The word has 32 bits, and shifting by 32 or more would be undefined.
    if (index >= 32)
        return;
    if (on)
        s_StateCache.m_Pending.m_VertexAttribArrays |= 1u << index;
    else
        s_StateCache.m_Pending.m_VertexAttribArrays &= ~(1u << index);
}

// Before a unit-specific call GL must have the pending unit active and that
// unit's pending texture bound.
void PrepareTextureCall(GLenum target)
{
    const int32_t unit = s_StateCache.m_Pending.m_ActiveTexture;
    ActivateUnit(unit);
    // For a target other than GL_TEXTURE_2D this returns without doing anything. That suffices,
    // because BindTexture sends such bindings at once.
    FlushTextureUnit(target, unit);
}

} // namespace

void Enable(GLenum cap)
{
    SetCapability(cap, true);
}

void Disable(GLenum cap)
{
    SetCapability(cap, false);
}

void EnableVertexAttribArray(GLuint index)
{
    SetVertexAttribArray(index, true);
}

void DisableVertexAttribArray(GLuint index)
{
    SetVertexAttribArray(index, false);
}

void BlendFunc(GLenum sfactor, GLenum dfactor)
{
    // Each factor is recorded separately, but the flush sends both in one call if either differs.
    SetRasterField(s_StateCache.m_Pending.m_BlendSrc, sfactor);
    SetRasterField(s_StateCache.m_Pending.m_BlendDst, dfactor);
}

void CullFace(GLenum mode)
{
    SetRasterField(s_StateCache.m_Pending.m_CullFace, mode);
}

void FrontFace(GLenum mode)
{
    SetRasterField(s_StateCache.m_Pending.m_FrontFace, mode);
}

void ColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    // Packs the channels in the bit order of m_ColorMask: red and blue alone give 1 | 4 = 5, all
    // four give 15.
    const uint8_t mask = static_cast<uint8_t>((red & 1u) | (green & 1u) << 1 | (blue & 1u) << 2 | (alpha & 1u) << 3);
    SetRasterField(s_StateCache.m_Pending.m_ColorMask, mask);
}

void DepthMask(GLboolean flag)
{
    // Reduces any non-zero flag to 1, so that two different true values do not count as a change.
    SetRasterField(s_StateCache.m_Pending.m_DepthMask, static_cast<uint8_t>(flag ? 1 : 0));
}

void StencilMask(GLuint mask)
{
    SetRasterField(s_StateCache.m_Pending.m_StencilMask, mask);
}

void ActiveTexture(GLenum texture)
{
    // The subtraction is done on signed values so that an enum below GL_TEXTURE0 comes out
    // negative and is refused. GL_TEXTURE3 gives unit 3.
    const int32_t unit = static_cast<int32_t>(texture) - static_cast<int32_t>(GL_TEXTURE0);
    // The snapshots hold eight units; a unit beyond them would be written
    // outside them, so it is not recorded (no caller selects one).
    if (!IsCachedUnit(unit))
        return;
    // Only recorded: GL's active unit moves when a later call or flush needs it, so selecting a
    // unit and doing nothing with it costs no GL call.
    s_StateCache.m_Pending.m_ActiveTexture = unit;
    RaiseTextureUnitCount(unit);
}

void ClientActiveTexture(GLenum texture)
{
    // The snapshots have no field for the client unit, so this is sent every time. Raising the
    // count makes the next flush visit the unit even if ActiveTexture never selected it.
    CacheGL().ClientActiveTexture(texture);
    RaiseTextureUnitCount(static_cast<int32_t>(texture) - static_cast<int32_t>(GL_TEXTURE0));
}

void BindTexture(GLenum target, GLuint texture)
{
    GLESState& pending = s_StateCache.m_Pending;
    if (target != GL_TEXTURE_2D) {
        // A unit's record holds one name, for GL_TEXTURE_2D. Other targets are bound directly, and
        // since a binding belongs to the active unit, the pending unit has to be made active
        // first.
        ActivateUnit(pending.m_ActiveTexture);
        CacheGL().BindTexture(target, texture);
        return;
    }
    TextureUnitState& unit = pending.m_TextureUnits[pending.m_ActiveTexture];
    if (unit.m_Texture != texture) {
        unit.m_Texture = texture;
        unit.m_Dirty = 1;
    }
}

void TexEnvi(GLenum target, GLenum pname, GLint param)
{
    TextureEnvState* env = PendingEnv();
    // Other targets may share parameter names with the environment, so the field is looked up only
    // for GL_TEXTURE_ENV.
    GLenum* field = target == GL_TEXTURE_ENV ? FindEnvField(*env, pname) : nullptr;
    if (field == nullptr) {
        // GL applies the call to its active unit, which may still be the one a flush visited last.
        ActivateUnit(s_StateCache.m_Pending.m_ActiveTexture);
        CacheGL().TexEnvi(target, pname, param);
        return;
    }
    if (*field != static_cast<GLenum>(param)) {
        *field = static_cast<GLenum>(param);
        env->m_Dirty = 1;
    }
}

void TexEnvf(GLenum target, GLenum pname, GLfloat param)
{
    TextureEnvState* env = PendingEnv();
    GLfloat* field = target == GL_TEXTURE_ENV ? FindEnvScale(*env, pname) : nullptr;
    if (field == nullptr) {
        ActivateUnit(s_StateCache.m_Pending.m_ActiveTexture);
        CacheGL().TexEnvf(target, pname, param);
        return;
    }
    // A value that matches the pending one leaves the dirty mark alone, so the next flush can skip
    // the unit.
    if (!SameBits(*field, param)) {
        *field = param;
        env->m_Dirty = 1;
    }
}

void TexEnvfv(GLenum target, GLenum pname, const GLfloat* params)
{
    TextureEnvState* env = PendingEnv();
    // A null pointer takes this way out too, because the comparison below reads four floats
    // through it.
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_COLOR || params == nullptr) {
        ActivateUnit(s_StateCache.m_Pending.m_ActiveTexture);
        CacheGL().TexEnvfv(target, pname, params);
        return;
    }
    if (std::memcmp(env->m_Color, params, sizeof(env->m_Color)) != 0) {
        std::memcpy(env->m_Color, params, sizeof(env->m_Color));
        env->m_Dirty = 1;
    }
}

void UseProgram(GLuint program)
{
    // Nothing is deferred here, so calls that act on the current program, such as uniform uploads,
    // can follow directly.
    if (s_StateCache.m_CurrentProgram != program) {
        CacheGL().UseProgram(program);
        s_StateCache.m_CurrentProgram = program;
    }
}

void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // Must precede the draw: up to here the setters may have changed only the pending snapshot.
    // The program is not part of the flush, since UseProgram has already sent it.
    FlushStateCache();
    CacheGL().DrawElements(mode, count, type, indices);
}

void DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    FlushStateCache();
    CacheGL().DrawArrays(mode, first, count);
}

void Clear(GLbitfield mask)
{
    // The colour, depth and stencil masks limit what a clear writes, and they belong to the raster
    // block. Capabilities, attribute arrays and textures stay pending until the next draw.
    FlushRasterState();
    CacheGL().Clear(mask);
}

void TexParameteri(GLenum target, GLenum pname, GLint param)
{
    PrepareTextureCall(target);
    CacheGL().TexParameteri(target, pname, param);
}

void TexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const void* pixels)
{
    // The image goes to whatever GL has bound. After BindTexture(GL_TEXTURE_2D, 7) the name 7 may
    // still be only pending; without this step the upload would overwrite the texture bound before
    // it.
    PrepareTextureCall(target);
    CacheGL().TexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}

void TexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                   GLenum format, GLenum type, const void* pixels)
{
    PrepareTextureCall(target);
    CacheGL().TexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

void CompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                          GLint border, GLsizei imageSize, const void* data)
{
    PrepareTextureCall(target);
    CacheGL().CompressedTexImage2D(target, level, internalformat, width, height, border, imageSize, data);
}

void FlushStateCache()
{
    GLESState& pending = s_StateCache.m_Pending;
    GLESState& applied = s_StateCache.m_Applied;
    const DispatchTable& gl = CacheGL();
    if (pending.m_Capabilities != applied.m_Capabilities) {
        // The exclusive or leaves the bits that differ. With culling and blending wanted (bits 2
        // and 4) and only culling applied, just bit 4 remains and the one call is
        // Enable(GL_BLEND).
        const uint32_t changed = pending.m_Capabilities ^ applied.m_Capabilities;
        for (uint32_t bit = 0; bit < kCapabilityBitCount; ++bit) {
            if ((changed & (1u << bit)) == 0)
                continue;
            if (pending.m_Capabilities & (1u << bit))
                gl.Enable(GetCapabilityOfBit(bit));
            else
                gl.Disable(GetCapabilityOfBit(bit));
        }
        applied.m_Capabilities = pending.m_Capabilities;
    }
    if (pending.m_VertexAttribArrays != applied.m_VertexAttribArrays) {
        // Attributes 8 and above are recorded but never sent.
        const uint32_t changed = pending.m_VertexAttribArrays ^ applied.m_VertexAttribArrays;
        for (GLuint index = 0; index < 8; ++index) {
            if ((changed & (1u << index)) == 0)
                continue;
            if (pending.m_VertexAttribArrays & (1u << index))
                gl.EnableVertexAttribArray(index);
            else
                gl.DisableVertexAttribArray(index);
        }
        // The whole word is copied, including bits 8 and up, so a bit that was not sent does not
        // make every later flush walk the loop again.
        applied.m_VertexAttribArrays = pending.m_VertexAttribArrays;
    }
    FlushRasterState();
    // Units past the count are not visited. GL's active unit is left at the last dirty unit, and
    // ActivateUnit keeps track of that.
    for (int32_t unit = 0; unit < s_StateCache.m_TextureUnitCount; ++unit) {
        FlushTextureUnit(GL_TEXTURE_2D, unit);
        FlushTextureEnv(unit);
    }
}

void FlushRasterState()
{
    GLESState& pending = s_StateCache.m_Pending;
    GLESState& applied = s_StateCache.m_Applied;
    // The mark only saves the comparisons; they decide what is sent. A fresh cache is dirty with
    // both snapshots equal, so its first flush sends just what the setters changed.
    if (!pending.m_RasterDirty)
        return;
    const DispatchTable& gl = CacheGL();
    if (pending.m_BlendSrc != applied.m_BlendSrc || pending.m_BlendDst != applied.m_BlendDst)
        gl.BlendFunc(pending.m_BlendSrc, pending.m_BlendDst);
    if (pending.m_FrontFace != applied.m_FrontFace)
        gl.FrontFace(pending.m_FrontFace);
    if (pending.m_CullFace != applied.m_CullFace)
        gl.CullFace(pending.m_CullFace);
    if (pending.m_ColorMask != applied.m_ColorMask) {
        const uint8_t mask = pending.m_ColorMask;
        // Unpacks in the order ColorMask packed: 5 becomes 1, 0, 1, 0.
        gl.ColorMask(mask & 1u, (mask >> 1) & 1u, (mask >> 2) & 1u, (mask >> 3) & 1u);
    }
    if (pending.m_DepthMask != applied.m_DepthMask)
        gl.DepthMask(pending.m_DepthMask);
    if (pending.m_StencilMask != applied.m_StencilMask)
        gl.StencilMask(pending.m_StencilMask);
    pending.m_RasterDirty = 0;
    // Copied field by field because only the raster block has been sent. Assigning the whole
    // snapshot would mark pending capabilities and textures as applied, and they would never reach
    // GL.
    applied.m_BlendSrc = pending.m_BlendSrc;
    applied.m_BlendDst = pending.m_BlendDst;
    applied.m_FrontFace = pending.m_FrontFace;
    applied.m_CullFace = pending.m_CullFace;
    applied.m_ColorMask = pending.m_ColorMask;
    applied.m_DepthMask = pending.m_DepthMask;
    applied.m_StencilMask = pending.m_StencilMask;
}

void FlushTextureUnit(GLenum target, int32_t unit)
{
    // Also called by PrepareTextureCall with the caller's own target, so other targets have to be
    // turned away here.
    if (target != GL_TEXTURE_2D || !IsCachedUnit(unit))
        return;
    TextureUnitState& pending = s_StateCache.m_Pending.m_TextureUnits[unit];
    if (!pending.m_Dirty)
        return;
    TextureUnitState& applied = s_StateCache.m_Applied.m_TextureUnits[unit];
    const DispatchTable& gl = CacheGL();
    // Has to come before the calls below, since both the texture switch and the binding act on
    // GL's active unit.
    ActivateUnit(unit);
    if (pending.m_Enabled != applied.m_Enabled) {
        if (pending.m_Enabled)
            gl.Enable(GL_TEXTURE_2D);
        else
            gl.Disable(GL_TEXTURE_2D);
    }
    if (pending.m_Texture != applied.m_Texture)
        gl.BindTexture(GL_TEXTURE_2D, pending.m_Texture);
    // Cleared before the copy, so the applied record carries the clean mark too.
    pending.m_Dirty = 0;
    applied = pending;
}

void FlushTextureEnv(int32_t unit)
{
    if (!IsCachedUnit(unit))
        return;
    TextureEnvState& pending = s_StateCache.m_Pending.m_TextureEnvs[unit];
    if (!pending.m_Dirty)
        return;
    TextureEnvState& applied = s_StateCache.m_Applied.m_TextureEnvs[unit];
    const DispatchTable& gl = CacheGL();
    ActivateUnit(unit);
    // Sends one integer parameter if the wanted value differs from the applied one. The target
    // unit is the one activated above.
    auto sendInt = [&gl](GLenum pname, GLenum want, GLenum have) {
        if (want != have)
            gl.TexEnvi(GL_TEXTURE_ENV, pname, static_cast<GLint>(want));
    };
    sendInt(GL_TEXTURE_ENV_MODE, pending.m_Mode, applied.m_Mode);
    sendInt(GL_COMBINE_RGB, pending.m_CombineRGB, applied.m_CombineRGB);
    sendInt(GL_COMBINE_ALPHA, pending.m_CombineAlpha, applied.m_CombineAlpha);
    // Index i in these tables must match index i in the state arrays and the cases of
    // FindEnvField: GL_SRC1_RGB belongs to m_SrcRGB[1].
    static constexpr GLenum kSrcRGB[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static constexpr GLenum kSrcAlpha[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static constexpr GLenum kOperandRGB[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static constexpr GLenum kOperandAlpha[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    for (int i = 0; i < 3; ++i)
        sendInt(kSrcRGB[i], pending.m_SrcRGB[i], applied.m_SrcRGB[i]);
    for (int i = 0; i < 3; ++i)
        sendInt(kSrcAlpha[i], pending.m_SrcAlpha[i], applied.m_SrcAlpha[i]);
    for (int i = 0; i < 3; ++i)
        sendInt(kOperandRGB[i], pending.m_OperandRGB[i], applied.m_OperandRGB[i]);
    for (int i = 0; i < 3; ++i)
        sendInt(kOperandAlpha[i], pending.m_OperandAlpha[i], applied.m_OperandAlpha[i]);
    // Uses the same bitwise test as TexEnvf; a looser one could leave a recorded change unsent.
    if (!SameBits(pending.m_RGBScale, applied.m_RGBScale))
        gl.TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, pending.m_RGBScale);
    if (!SameBits(pending.m_AlphaScale, applied.m_AlphaScale))
        gl.TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, pending.m_AlphaScale);
    if (std::memcmp(pending.m_Color, applied.m_Color, sizeof(pending.m_Color)) != 0)
        gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, pending.m_Color);
    pending.m_Dirty = 0;
    // The whole record can be copied here, because every field in it has just been compared and
    // sent where needed.
    applied = pending;
}

// From here to _Clear_Uncached the calls go straight to GL and leave both snapshots as they were.
// After such a change the applied snapshot may no longer match GL, and a flush that finds pending
// equal to applied will not restore the state.
void _Enable_Uncached(GLenum cap) { CacheGL().Enable(cap); }
void _Disable_Uncached(GLenum cap) { CacheGL().Disable(cap); }
void _EnableVertexAttribArray_Uncached(GLuint index) { CacheGL().EnableVertexAttribArray(index); }
void _DisableVertexAttribArray_Uncached(GLuint index) { CacheGL().DisableVertexAttribArray(index); }
void _BlendFunc_Uncached(GLenum sfactor, GLenum dfactor) { CacheGL().BlendFunc(sfactor, dfactor); }
void _CullFace_Uncached(GLenum mode) { CacheGL().CullFace(mode); }
void _FrontFace_Uncached(GLenum mode) { CacheGL().FrontFace(mode); }
void _ColorMask_Uncached(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    CacheGL().ColorMask(red, green, blue, alpha);
}
void _DepthMask_Uncached(GLboolean flag) { CacheGL().DepthMask(flag); }
void _StencilMask_Uncached(GLuint mask) { CacheGL().StencilMask(mask); }
// ActivateUnit does not learn of this change, so a caller mixing both ways has to put back the
// unit that the applied snapshot names.
void _ActiveTexture_Uncached(GLenum texture) { CacheGL().ActiveTexture(texture); }
void _ClientActiveTexture_Uncached(GLenum texture) { CacheGL().ClientActiveTexture(texture); }
void _BindTexture_Uncached(GLenum target, GLuint texture) { CacheGL().BindTexture(target, texture); }
void _TexEnvi_Uncached(GLenum target, GLenum pname, GLint param) { CacheGL().TexEnvi(target, pname, param); }
void _TexEnvf_Uncached(GLenum target, GLenum pname, GLfloat param) { CacheGL().TexEnvf(target, pname, param); }
void _TexEnvfv_Uncached(GLenum target, GLenum pname, const GLfloat* params)
{
    CacheGL().TexEnvfv(target, pname, params);
}
void _TexParameteri_Uncached(GLenum target, GLenum pname, GLint param)
{
    CacheGL().TexParameteri(target, pname, param);
}
void _TexImage2D_Uncached(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                          GLint border, GLenum format, GLenum type, const void* pixels)
{
    CacheGL().TexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}
void _TexSubImage2D_Uncached(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                             GLsizei height, GLenum format, GLenum type, const void* pixels)
{
    CacheGL().TexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}
void _CompressedTexImage2D_Uncached(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                    GLsizei height, GLint border, GLsizei imageSize, const void* data)
{
    CacheGL().CompressedTexImage2D(target, level, internalformat, width, height, border, imageSize, data);
}
// m_CurrentProgram stays as it was, so UseProgram with that same name would send nothing
// afterwards.
void _UseProgram_Uncached(GLuint program) { CacheGL().UseProgram(program); }
// The uncached draws and clear do not flush: GL uses the state it already has, and pending changes
// keep waiting.
void _DrawElements_Uncached(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    CacheGL().DrawElements(mode, count, type, indices);
}
void _DrawArrays_Uncached(GLenum mode, GLint first, GLsizei count) { CacheGL().DrawArrays(mode, first, count); }
void _Clear_Uncached(GLbitfield mask) { CacheGL().Clear(mask); }

const GLESState& GetPendingState()
{
    // A reference to the live snapshot, not a copy: its values move with later setters, and
    // flushes clear its dirty marks.
    return s_StateCache.m_Pending;
}

const GLESState& GetAppliedState()
{
    // Changes when a flush sends something or ActivateUnit moves the unit; the setters alone do
    // not show up here.
    return s_StateCache.m_Applied;
}

GLuint GetCurrentProgram()
{
    return s_StateCache.m_CurrentProgram;
}

int32_t GetTextureUnitCount()
{
    return s_StateCache.m_TextureUnitCount;
}

void ResetStateCache()
{
    // Makes no GL call. Requests that were still pending are dropped, and both snapshots start
    // equal, so a later flush sends only what is set after this point.
    s_StateCache.m_Pending = GLESState();
    s_StateCache.m_Applied = GLESState();
    s_StateCache.m_CurrentProgram = 0;
    // Unit 0 is visited by every full flush, even if ActiveTexture is never called.
    s_StateCache.m_TextureUnitCount = 1;
}

} // namespace qf::gles
