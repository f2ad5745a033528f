/*
 * Implements the renderer device on OpenGL by loading every entry point through SDL, building a
 * coloured and a textured shader program, and queuing draws as bytes in one vector. draw converts
 * each shape's vertices into that batch and attaches them to a segment chosen by segmentFor.
 * segmentFor merges consecutive shapes that share vertex kind, blend mode and a free texture unit.
 * flush uploads the whole batch into the single vertex buffer and issues one DrawArrays per
 * segment, changing program, blend and texture bindings only when they differ from what was last
 * drawn. create needs a current context; beginFrame resets GL state and the batch, and
 * setViewport, clear, releaseTexture and endFrame flush first so queued shapes are drawn under the
 * state they were queued with.
 */
#include "platform/FRenderDeviceGl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

// Core 1.1 entry points are loaded like the rest, so nothing links libGL.
using GetStringFn = const GLubyte*(APIENTRYP)(GLenum);
using GetIntegervFn = void(APIENTRYP)(GLenum, GLint*);
using GetErrorFn = GLenum(APIENTRYP)();
using EnableFn = void(APIENTRYP)(GLenum);
using BlendFuncFn = void(APIENTRYP)(GLenum, GLenum);
using ViewportFn = void(APIENTRYP)(GLint, GLint, GLsizei, GLsizei);
using ClearColorFn = void(APIENTRYP)(GLfloat, GLfloat, GLfloat, GLfloat);
using ClearFn = void(APIENTRYP)(GLbitfield);
using GenTexturesFn = void(APIENTRYP)(GLsizei, GLuint*);
using BindTextureFn = void(APIENTRYP)(GLenum, GLuint);
using TexParameteriFn = void(APIENTRYP)(GLenum, GLenum, GLint);
using TexImage2DFn = void(APIENTRYP)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                     const void*);
using DeleteTexturesFn = void(APIENTRYP)(GLsizei, const GLuint*);
using DrawArraysFn = void(APIENTRYP)(GLenum, GLint, GLsizei);
using PixelStoreiFn = void(APIENTRYP)(GLenum, GLint);
using ReadPixelsFn = void(APIENTRYP)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
using ScissorFn = void(APIENTRYP)(GLint, GLint, GLsizei, GLsizei);
using FlushFn = void(APIENTRYP)();

constexpr GLenum k_gpuMemoryDedicatedNvx = 0x9047;   // kB
// Passed to the GLX renderer query, which is looked up only when SDL's video driver is x11.
constexpr int k_glxRendererVideoMemoryMesa = 0x8187; // MB

// u_scale is 2/projection, so a position in projection units maps to 0..2 and subtracting 1 gives
// clip space; x = 400 with projection width 800 gives 400 * 0.0025 - 1 = 0. No flip is applied, so
// y = 0 lands at clip -1, the bottom edge of the viewport.
const char* const k_vertexShader = R"(#version 120
attribute vec2 a_position;
attribute vec4 a_colour;
attribute vec2 a_texCoord;
attribute float a_unit;
uniform vec2 u_scale;
varying vec4 v_colour;
varying vec2 v_texCoord;
varying float v_unit;
void main()
{
    gl_Position = vec4(a_position * u_scale - 1.0, 0.0, 1.0);
    // The colour word's bytes are B, G, R, A.
    v_colour = a_colour.bgra;
    v_texCoord = a_texCoord;
    v_unit = a_unit;
}
)";

// Used for coloured vertices: only the interpolated vertex colour, with no texture lookup.
const char* const k_colouredFragment = R"(#version 120
varying vec4 v_colour;
void main()
{
    gl_FragColor = v_colour;
}
)";

// Several textures are bound at once, so that shapes of different pictures
// share one draw; each vertex names its texture unit.
std::string texturedFragment(int32_t units)
{
    // One sampler uniform per unit, then a texel() chain of tests. With units = 3 it tests v_unit
    // < 0.5 for unit 0 and < 1.5 for unit 1, then falls through to unit 2. Comparing against i.5
    // rather than equality tolerates interpolation error in the float index.
    std::string source = "#version 120\n";
    for (int32_t i = 0; i < units; ++i)
        source += "uniform sampler2D u_texture" + std::to_string(i) + ";\n";
    source += "varying vec4 v_colour;\nvarying vec2 v_texCoord;\nvarying float v_unit;\n"
              "vec4 texel()\n{\n";
    // Stops one short so the last unit is the unconditional fallback; with units = 1 no test is
    // emitted and texel() always samples u_texture0.
    for (int32_t i = 0; i + 1 < units; ++i) {
        source += "    if (v_unit < " + std::to_string(i) + ".5) return texture2D(u_texture" +
                  std::to_string(i) + ", v_texCoord);\n";
    }
    source += "    return texture2D(u_texture" + std::to_string(units - 1) +
              ", v_texCoord);\n}\n"
              "void main()\n{\n    gl_FragColor = texel() * v_colour;\n}\n";
    return source;
}

// What the device draws from: a textured vertex and its texture unit.
struct UnitVertex
{
    // Placed first so the field offsets of FTexturedVertex hold unchanged inside a UnitVertex;
    // draw copies the caller's vertex here and writes unit after it.
    FTexturedVertex vertex;
    // Texture unit as a float so it travels as a vertex attribute; draw writes whole numbers from
    // 0 to m_units - 1.
    float unit;
};

// Fixed attribute slots, bound before linking in buildProgram, so flush can set pointers without
// querying each program.
enum Attribute : GLuint { k_attrPosition = 0, k_attrColour = 1, k_attrTexCoord = 2, k_attrUnit = 3 };

} // namespace

// Every GL call the device makes goes through these pointers, filled once by load during init; a
// call before a successful load would go through an unset pointer.
struct FRenderDeviceGl::Api
{
    GetStringFn GetString;
    GetIntegervFn GetIntegerv;
    GetErrorFn GetError;
    EnableFn Enable;
    // Disable shares the glEnable signature, so it reuses EnableFn.
    EnableFn Disable;
    BlendFuncFn BlendFunc;
    ViewportFn Viewport;
    ScissorFn Scissor;
    ClearColorFn ClearColor;
    ClearFn Clear;
    GenTexturesFn GenTextures;
    BindTextureFn BindTexture;
    TexParameteriFn TexParameteri;
    TexImage2DFn TexImage2D;
    DeleteTexturesFn DeleteTextures;
    DrawArraysFn DrawArrays;
    PixelStoreiFn PixelStorei;
    ReadPixelsFn ReadPixels;
    FlushFn Flush;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLUNIFORM2FPROC Uniform2f;
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLBUFFERSUBDATAPROC BufferSubData;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
    PFNGLACTIVETEXTUREPROC ActiveTexture;

    // Fills every entry; the name of the first one missing, or null.
    const char* load()
    {
        // missing keeps only the first failing name, but every entry is still attempted, so the
        // table is filled as far as the driver allows.
        const char* missing = nullptr;
        auto get = [&missing](auto& entry, const char* name) {
            // The generic lambda casts SDL's untyped result to each field's own function-pointer
            // type, taken from decltype of the reference.
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(SDL_GL_GetProcAddress(name));
            if (entry == nullptr && missing == nullptr) missing = name;
        };
        get(GetString, "glGetString");
        get(GetIntegerv, "glGetIntegerv");
        get(GetError, "glGetError");
        get(Enable, "glEnable");
        get(Disable, "glDisable");
        get(BlendFunc, "glBlendFunc");
        get(Viewport, "glViewport");
        get(Scissor, "glScissor");
        get(ClearColor, "glClearColor");
        get(Clear, "glClear");
        get(GenTextures, "glGenTextures");
        get(BindTexture, "glBindTexture");
        get(TexParameteri, "glTexParameteri");
        get(TexImage2D, "glTexImage2D");
        get(DeleteTextures, "glDeleteTextures");
        get(DrawArrays, "glDrawArrays");
        get(PixelStorei, "glPixelStorei");
        get(ReadPixels, "glReadPixels");
        get(Flush, "glFlush");
        get(CreateShader, "glCreateShader");
        get(ShaderSource, "glShaderSource");
        get(CompileShader, "glCompileShader");
        get(GetShaderiv, "glGetShaderiv");
        get(GetShaderInfoLog, "glGetShaderInfoLog");
        get(DeleteShader, "glDeleteShader");
        get(CreateProgram, "glCreateProgram");
        get(AttachShader, "glAttachShader");
        get(BindAttribLocation, "glBindAttribLocation");
        get(LinkProgram, "glLinkProgram");
        get(GetProgramiv, "glGetProgramiv");
        get(GetProgramInfoLog, "glGetProgramInfoLog");
        get(DeleteProgram, "glDeleteProgram");
        get(UseProgram, "glUseProgram");
        get(GetUniformLocation, "glGetUniformLocation");
        get(Uniform1i, "glUniform1i");
        get(Uniform2f, "glUniform2f");
        get(GenBuffers, "glGenBuffers");
        get(DeleteBuffers, "glDeleteBuffers");
        get(BindBuffer, "glBindBuffer");
        get(BufferData, "glBufferData");
        get(BufferSubData, "glBufferSubData");
        get(VertexAttribPointer, "glVertexAttribPointer");
        get(EnableVertexAttribArray, "glEnableVertexAttribArray");
        get(DisableVertexAttribArray, "glDisableVertexAttribArray");
        get(ActiveTexture, "glActiveTexture");
        return missing;
    }
};

// Api is allocated here but filled only in init, so construction needs no GL call.
FRenderDeviceGl::FRenderDeviceGl() : m_gl(std::make_unique<Api>()) {}

std::unique_ptr<FRenderDeviceGl> FRenderDeviceGl::create(std::string& error)
{
    // The constructor is private, hence new rather than make_unique. A failed init drops the
    // device, and its destructor then deletes any program already built.
    std::unique_ptr<FRenderDeviceGl> device(new FRenderDeviceGl());
    if (!device->init(error)) return nullptr;
    return device;
}

bool FRenderDeviceGl::init(std::string& error)
{
    // SDL_GL_GetProcAddress and every GL query need a current context, so this is checked before
    // loading.
    if (SDL_GL_GetCurrentContext() == nullptr) {
        error = "no current OpenGL context";
        return false;
    }
    if (const char* missing = m_gl->load()) {
        error = std::string("OpenGL entry point missing: ") + missing;
        return false;
    }
    // units stays 0 if the query writes nothing; the max with 1 keeps m_units at least 1.
    GLint units = 0;
    m_gl->GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // A software rasterizer runs every branch of the texture choice for every
    // pixel, so each further unit costs a texture fetch per pixel: 2.5 times
    // the time of a level frame on llvmpipe with eight. It draws one texture
    // per batch segment, with one fetch.
    m_units = hardwareRasterization() ? std::max(1, std::min<int32_t>(units, k_maxTextureUnits)) : 1;
    // m_units must be set before this, since the textured fragment source and its sampler uniforms
    // are generated from it. The || order means a failed coloured build skips the textured one.
    if (!buildProgram(m_programs[k_vertexColoured], false, error) ||
        !buildProgram(m_programs[k_vertexTextured], true, error))
        return false;
    // One buffer holds every batch; flush refills it whole with BufferData each time.
    m_gl->GenBuffers(1, &m_vertexBuffer);
    GLint maxSize = 0;
    m_gl->GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // createTexture checks width and height against this limit.
    m_maxTextureSize = maxSize;
    return true;
}

bool FRenderDeviceGl::buildProgram(Program& program, bool textured, std::string& error)
{
    // Returns the shader name or 0 on failure, as GL never hands out 0 as a shader name. The log
    // is cut to 511 characters plus the terminator.
    auto compile = [&](GLenum type, const char* source) -> GLuint {
        const GLuint shader = m_gl->CreateShader(type);
        m_gl->ShaderSource(shader, 1, &source, nullptr);
        m_gl->CompileShader(shader);
        GLint ok = 0;
        m_gl->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == GL_FALSE) {
            char log[512] = {};
            m_gl->GetShaderInfoLog(shader, sizeof(log), nullptr, log);
            error = std::string("shader does not compile: ") + log;
            m_gl->DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, k_vertexShader);
    if (vertex == 0) return false;
    // Generated even for the coloured program so the c_str pointer lives until compile returns; it
    // is unused when textured is false.
    const std::string texturedSource = texturedFragment(m_units);
    const GLuint fragment =
        compile(GL_FRAGMENT_SHADER, textured ? texturedSource.c_str() : k_colouredFragment);
    if (fragment == 0) {
        m_gl->DeleteShader(vertex);
        return false;
    }
    program.id = m_gl->CreateProgram();
    m_gl->AttachShader(program.id, vertex);
    m_gl->AttachShader(program.id, fragment);
    // Attribute locations take effect only at link, so they are bound between attaching and
    // LinkProgram; the coloured program binds just position and colour.
    m_gl->BindAttribLocation(program.id, k_attrPosition, "a_position");
    m_gl->BindAttribLocation(program.id, k_attrColour, "a_colour");
    if (textured) {
        m_gl->BindAttribLocation(program.id, k_attrTexCoord, "a_texCoord");
        m_gl->BindAttribLocation(program.id, k_attrUnit, "a_unit");
    }
    m_gl->LinkProgram(program.id);
    // Deleting after link is allowed in GL: attached shaders are only flagged, and are freed with
    // the program.
    m_gl->DeleteShader(vertex);
    m_gl->DeleteShader(fragment);
    GLint ok = 0;
    m_gl->GetProgramiv(program.id, GL_LINK_STATUS, &ok);
    // On link failure program.id is kept, so the destructor still deletes it.
    if (ok == GL_FALSE) {
        char log[512] = {};
        m_gl->GetProgramInfoLog(program.id, sizeof(log), nullptr, log);
        error = std::string("shader program does not link: ") + log;
        return false;
    }
    // -1 if u_scale was optimised away; GL ignores Uniform2f on location -1.
    program.scale = m_gl->GetUniformLocation(program.id, "u_scale");
    if (textured) {
        // Sampler uniforms are set on the current program, so it is made current first. Sampler i
        // reads texture unit i, matching the unit float that draw writes per vertex.
        m_gl->UseProgram(program.id);
        for (int32_t i = 0; i < m_units; ++i) {
            const std::string name = "u_texture" + std::to_string(i);
            m_gl->Uniform1i(m_gl->GetUniformLocation(program.id, name.c_str()), i);
        }
    }
    return true;
}

FRenderDeviceGl::~FRenderDeviceGl()
{
    // Without a current context the GL names cannot be deleted, so they are left to go with the
    // context.
    if (SDL_GL_GetCurrentContext() == nullptr) return;
    for (Program& program : m_programs) {
        if (program.id != 0) m_gl->DeleteProgram(program.id);
    }
    if (m_vertexBuffer != 0) m_gl->DeleteBuffers(1, &m_vertexBuffer);
}

std::string FRenderDeviceGl::rendererName() const
{
    // GetString can return null, hence the "?" fallbacks.
    const auto* renderer = reinterpret_cast<const char*>(m_gl->GetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(m_gl->GetString(GL_VERSION));
    return std::string(renderer != nullptr ? renderer : "?") + ", OpenGL " +
           (version != nullptr ? version : "?");
}

int32_t FRenderDeviceGl::colourBits() const
{
    int32_t bits = 0;
    // Sums the four channel sizes; 8, 8, 8, 0 gives 24. Zero or negative replies add nothing.
    for (const GLenum channel : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS}) {
        GLint value = 0;
        m_gl->GetIntegerv(channel, &value);
        if (value > 0) bits += value;
    }
    return bits;
}

bool FRenderDeviceGl::hardwareRasterization() const
{
    int accelerated = 0;
    // SDL_GL_GetAttribute returns 0 on success. Only a confirmed accelerated == 0 rules the
    // context out; a failed query falls through to the renderer name.
    if (SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &accelerated) == 0 && accelerated == 0) return false;
    const auto* renderer = reinterpret_cast<const char*>(m_gl->GetString(GL_RENDERER));
    if (renderer == nullptr) return false;
    // Any substring match counts, so a renderer string that merely contains one of these names is
    // treated as software.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (std::strstr(renderer, software) != nullptr) return false;
    return true;
}

std::string FRenderDeviceGl::featureLines() const
{
    auto text = [this](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(m_gl->GetString(name));
        return std::string(value != nullptr ? value : "?");
    };
    // Reports the driver's limit, not m_units, which init may cap at eight or set to 1.
    GLint units = 0;
    m_gl->GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    return "Renderer: " + text(GL_RENDERER) + "\nVendor: " + text(GL_VENDOR) +
           "\nVersion: " + text(GL_VERSION) + "\nShading language: " + text(GL_SHADING_LANGUAGE_VERSION) +
           "\nMaximum texture size: " + std::to_string(m_maxTextureSize) +
           "\nTexture units: " + std::to_string(units) + "\nColour bits: " + std::to_string(colourBits()) +
           "\nHardware rasterization: " + (hardwareRasterization() ? "yes" : "no") + "\n";
}

int64_t FRenderDeviceGl::queryVideoMemory() const
{
    // Legacy single-string extension list; strstr finds the name anywhere in it.
    const auto* extensions = reinterpret_cast<const char*>(m_gl->GetString(GL_EXTENSIONS));
    if (extensions != nullptr && std::strstr(extensions, "GL_NVX_gpu_memory_info") != nullptr) {
        GLint kilobytes = 0;
        m_gl->GetIntegerv(k_gpuMemoryDedicatedNvx, &kilobytes);
        // The value counts only if the query raised no error; kilobytes times 1024 gives bytes, so
        // 8388608 kB gives 8589934592.
        if (m_gl->GetError() == GL_NO_ERROR && kilobytes > 0) return static_cast<int64_t>(kilobytes) * 1024;
    }
    // Only a GLX context answers the Mesa renderer query.
    const char* driver = SDL_GetCurrentVideoDriver();
    // On other drivers the GLX function is not looked up at all.
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        using QueryFn = int (*)(int attribute, unsigned int* value);
        auto query = reinterpret_cast<QueryFn>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
        unsigned int megabytes = 0;
        // A nonzero return means the query succeeded; megabytes shift by 20 into bytes, so 4096 MB
        // gives 4294967296.
        if (query != nullptr && query(k_glxRendererVideoMemoryMesa, &megabytes) != 0 && megabytes > 0)
            return static_cast<int64_t>(megabytes) << 20;
    }
    return 0;
}

uint32_t FRenderDeviceGl::createTexture(int32_t width, int32_t height, const uint8_t* bgraRows)
{
    // Sizes outside 1..m_maxTextureSize return 0, the same no-texture result as a failed upload.
    if (width <= 0 || height <= 0 || width > m_maxTextureSize || height > m_maxTextureSize) return 0;
    // Only the errors of this upload count.
    for (int i = 0; i < 16 && m_gl->GetError() != GL_NO_ERROR; ++i) {
    }
    // The texture is bound on the active unit, which beginFrame and flush leave at unit 0; the
    // rebind after the upload restores that unit.
    GLuint texture = 0;
    m_gl->GenTextures(1, &texture);
    m_gl->BindTexture(GL_TEXTURE_2D, texture);
    m_gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping stops linear filtering from blending in texels of the opposite edge.
    m_gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows of 4-byte pixels are always a multiple of 4 bytes long, so this alignment expects no
    // padding between rows.
    m_gl->PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Stored as RGBA8 and converted by GL from the B, G, R, A bytes given.
    m_gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgraRows);
    const bool failed = m_gl->GetError() != GL_NO_ERROR;
    // Restores unit 0 to what m_boundUnits records, so flush's skip-if-bound check stays correct.
    m_gl->BindTexture(GL_TEXTURE_2D, m_boundUnits[0]);
    if (failed) {
        m_gl->DeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

void FRenderDeviceGl::releaseTexture(uint32_t texture)
{
    if (texture == 0) return;
    // Queued segments may name this texture, so they are drawn before it is deleted.
    flush();
    for (uint32_t& bound : m_boundUnits) {
        // Forgetting the name makes flush rebind the unit even if GL later reuses that name for a
        // new texture.
        if (bound == texture) bound = 0;
    }
    const GLuint name = texture;
    m_gl->DeleteTextures(1, &name);
}

void FRenderDeviceGl::beginFrame(FPointI clientSize)
{
    m_clientSize = clientSize;
    // Anything still queued from the previous frame is dropped, not drawn.
    m_batch.clear();
    m_segments.clear();
    // Nothing of the last frame carries over.
    m_gl->Disable(GL_DEPTH_TEST);
    m_gl->Disable(GL_CULL_FACE);
    m_gl->Disable(GL_SCISSOR_TEST);
    m_gl->Enable(GL_BLEND);
    m_gl->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Both the requested and the last-drawn blend now match the GL state, so flush changes blend
    // only for a segment that differs.
    m_blend = k_blendAlpha;
    m_drawnBlend = k_blendAlpha;
    // Only the first m_units units are reset, the ones flush ever binds.
    for (int32_t i = 0; i < m_units; ++i) {
        m_gl->ActiveTexture(GL_TEXTURE0 + i);
        m_gl->BindTexture(GL_TEXTURE_2D, 0);
        m_boundUnits[i] = 0;
    }
    m_gl->ActiveTexture(GL_TEXTURE0);
    // The vertex buffer stays bound for the frame; flush's attribute pointers are offsets into it.
    m_gl->BindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Forces the next useProgram to call UseProgram and resend u_scale.
    m_currentProgram = -1;
}

void FRenderDeviceGl::setViewport(const FRectI& rect, FPointI projection)
{
    // Queued shapes are drawn with the old viewport and scale before they change.
    flush();
    // GL counts y from the bottom: with client height 600 and rect top 100, bottom 400, the origin
    // y is 600 - 400 = 200 and the height 300.
    m_gl->Viewport(rect.left, m_clientSize.y - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
    m_gl->Scissor(rect.left, m_clientSize.y - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
    // 2/projection maps 0..projection onto 0..2 in the shader; 800 gives 0.0025. A non-positive
    // size gives 0, collapsing every vertex to -1 on that axis.
    m_scale[0] = projection.x > 0 ? 2.0f / static_cast<float>(projection.x) : 0.0f;
    m_scale[1] = projection.y > 0 ? 2.0f / static_cast<float>(projection.y) : 0.0f;
    // u_scale is sent only in useProgram, so marking no program current makes the next segment
    // upload the new scale.
    m_currentProgram = -1;
}

void FRenderDeviceGl::clear(uint32_t colour)
{
    flush();
    // Like the clear of a viewport: the strips around the picture stay.
    m_gl->Enable(GL_SCISSOR_TEST);
    // colour is read as A, R, G, B from the high byte down; 0x80FF0000 gives red 1.0 and alpha
    // 128/255.
    m_gl->ClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f);
    m_gl->Clear(GL_COLOR_BUFFER_BIT);
    m_gl->Disable(GL_SCISSOR_TEST);
}

void FRenderDeviceGl::setBlendMode(FBlendMode mode)
{
    // Only recorded; segmentFor stamps it on new segments and flush applies it when they are
    // drawn.
    m_blend = mode;
}

void FRenderDeviceGl::useProgram(FVertexKind kind)
{
    // Both UseProgram and the scale upload are skipped when unchanged; beginFrame and setViewport
    // reset m_currentProgram to force a resend.
    if (m_currentProgram == kind) return;
    const Program& program = m_programs[kind];
    m_gl->UseProgram(program.id);
    m_gl->Uniform2f(program.scale, m_scale[0], m_scale[1]);
    m_currentProgram = kind;
}

size_t FRenderDeviceGl::strideOf(FVertexKind kind)
{
    // Textured vertices carry the extra unit float in the batch, so their stride exceeds the
    // caller's FTexturedVertex size.
    return kind == k_vertexTextured ? sizeof(UnitVertex) : sizeof(FColouredVertex);
}

FRenderDeviceGl::Segment& FRenderDeviceGl::segmentFor(FVertexKind kind, uint32_t texture, bool lines,
                                                      float& unit)
{
    // unit stays 0 whenever a fresh segment is started, as its first texture takes unit 0.
    unit = 0.0f;
    if (!m_segments.empty()) {
        Segment& last = m_segments.back();
        // Line strips never merge, since one DrawArrays of a joined strip would connect separate
        // shapes.
        if (!lines && !last.lines && last.kind == kind && last.blend == m_blend) {
            if (kind != k_vertexTextured) return last;
            // A texture already in the segment reuses its unit; a third shape with the first
            // texture gets unit 0.
            for (int32_t i = 0; i < last.textureCount; ++i) {
                if (last.textures[i] == texture) {
                    unit = static_cast<float>(i);
                    return last;
                }
            }
            // With m_units = 1 no second texture fits, so each change of texture starts a new
            // segment.
            if (last.textureCount < m_units) {
                unit = static_cast<float>(last.textureCount);
                last.textures[last.textureCount++] = texture;
                return last;
            }
        }
    }
    // Vertices of one segment share a stride: start it on a multiple of it.
    const size_t stride = strideOf(kind);
    // Rounds the end up: 100 bytes with a stride of 24 become 120, leaving padding bytes that no
    // segment draws.
    m_batch.resize((m_batch.size() + stride - 1) / stride * stride);
    // offset is the current end of the batch; vertexCount starts at 0 and draw adds to it.
    Segment segment{kind, m_blend, lines, m_batch.size(), 0, {}, 0};
    if (kind == k_vertexTextured) segment.textures[segment.textureCount++] = texture;
    m_segments.push_back(segment);
    // The reference is invalidated by the next push_back, so the caller uses it before another
    // segment is requested.
    return m_segments.back();
}

void FRenderDeviceGl::draw(FPrimitive primitive, FVertexKind kind, uint32_t texture, const void* vertices,
                           int32_t vertexCount)
{
    // A fan needs three vertices for one triangle; empty draws are dropped before a segment is
    // created.
    if (vertexCount <= 0 || (primitive == k_primTriangleFan && vertexCount < 3)) return;
    if (kind == k_vertexColoured) texture = 0;
    float unit = 0.0f;
    Segment& segment = segmentFor(kind, texture, primitive == k_primLineStrip, unit);
    // Input vertices are packed at their own size; the output stride adds room for unit in
    // textured batches.
    const size_t inStride = kind == k_vertexTextured ? sizeof(FTexturedVertex) : sizeof(FColouredVertex);
    const size_t outStride = strideOf(kind);
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    auto put = [&](size_t at, int32_t index) {
        // Copies the caller's vertex bytes, then for textured kinds writes the segment's unit
        // after them.
        std::memcpy(&m_batch[at], bytes + inStride * index, inStride);
        if (kind == k_vertexTextured)
            std::memcpy(&m_batch[at + offsetof(UnitVertex, unit)], &unit, sizeof(unit));
    };
    // Fans join the list as triangles (first, i - 1, i).
    const bool fan = primitive == k_primTriangleFan;
    // A fan of n vertices gives n - 2 triangles: 5 vertices give 3 triangles, 9 list vertices.
    const size_t count = fan ? (static_cast<size_t>(vertexCount) - 2) * 3 : static_cast<size_t>(vertexCount);
    size_t at = m_batch.size();
    // Grown once up front; put writes by index, so the move a resize may cause does not matter.
    m_batch.resize(at + count * outStride);
    if (fan) {
        for (int32_t i = 2; i < vertexCount; ++i) {
            put(at, 0);
            put(at + outStride, i - 1);
            put(at + 2 * outStride, i);
            at += 3 * outStride;
        }
    } else {
        for (int32_t i = 0; i < vertexCount; ++i, at += outStride)
            put(at, i);
    }
    // The segment reference is still valid: only m_batch was resized, not m_segments.
    segment.vertexCount += static_cast<int32_t>(count);
}

void FRenderDeviceGl::flush()
{
    // No segments means nothing to draw; any padding left in the batch is discarded too.
    if (m_segments.empty()) {
        m_batch.clear();
        return;
    }
    // The whole batch goes up in one store; the driver may keep drawing from
    // the last one while this one fills.
    m_gl->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_batch.size()), m_batch.data(),
                     GL_STREAM_DRAW);
    // Position and colour are used by both programs, so they stay enabled for every segment.
    m_gl->EnableVertexAttribArray(k_attrPosition);
    m_gl->EnableVertexAttribArray(k_attrColour);
    for (const Segment& segment : m_segments) {
        useProgram(segment.kind);
        if (segment.blend != m_drawnBlend) {
            // Opaque shapes skip the blend unit: on a software rasterizer
            // that saves reading and mixing every pixel they cover.
            if (segment.blend == k_blendOpaque) {
                m_gl->Disable(GL_BLEND);
            } else {
                // Blending is re-enabled only when coming from opaque; additive uses source alpha
                // and one, alpha uses one minus source alpha.
                if (m_drawnBlend == k_blendOpaque) m_gl->Enable(GL_BLEND);
                m_gl->BlendFunc(GL_SRC_ALPHA,
                                segment.blend == k_blendAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            }
            m_drawnBlend = segment.blend;
        }
        for (int32_t i = 0; i < segment.textureCount; ++i) {
            // Unit i is rebound only if it holds a different texture, so segments sharing textures
            // cost no binds.
            if (segment.textures[i] == m_boundUnits[i]) continue;
            m_gl->ActiveTexture(GL_TEXTURE0 + i);
            m_gl->BindTexture(GL_TEXTURE_2D, segment.textures[i]);
            m_boundUnits[i] = segment.textures[i];
        }
        // Leaves unit 0 active, which createTexture relies on when it restores m_boundUnits[0].
        m_gl->ActiveTexture(GL_TEXTURE0);
        const bool textured = segment.kind == k_vertexTextured;
        const auto stride = static_cast<GLsizei>(strideOf(segment.kind));
        const uint8_t* base = nullptr;
        // With the vertex buffer bound, the pointer arguments are byte offsets into it, so the
        // segment offset is formed as a pointer from null.
        base += segment.offset;
        m_gl->VertexAttribPointer(k_attrPosition, 2, GL_FLOAT, GL_FALSE, stride, base);
        // Colour is read as four normalised unsigned bytes; the vertex shader swizzles them from
        // B, G, R, A.
        m_gl->VertexAttribPointer(k_attrColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  base + offsetof(FColouredVertex, colour));
        if (textured) {
            m_gl->EnableVertexAttribArray(k_attrTexCoord);
            m_gl->VertexAttribPointer(k_attrTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                                      base + offsetof(FTexturedVertex, u));
            m_gl->EnableVertexAttribArray(k_attrUnit);
            m_gl->VertexAttribPointer(k_attrUnit, 1, GL_FLOAT, GL_FALSE, stride,
                                      base + offsetof(UnitVertex, unit));
        } else {
            // Turned off for coloured segments, whose program binds no location for them.
            m_gl->DisableVertexAttribArray(k_attrTexCoord);
            m_gl->DisableVertexAttribArray(k_attrUnit);
        }
        // Starts at 0 because the segment offset is already in the attribute pointers.
        m_gl->DrawArrays(segment.lines ? GL_LINE_STRIP : GL_TRIANGLES, 0, segment.vertexCount);
    }
    // Both are emptied so the next batch starts again at offset 0.
    m_batch.clear();
    m_segments.clear();
}

void FRenderDeviceGl::endFrame()
{
    flush();
    // The frame goes to the rasterizer now. A swap does that on a window,
    // but swapping an offscreen surface (the headless runs') does nothing:
    // a software rasterizer then piles every frame up, holding memory, and
    // draws them all when the context goes, which stalled the stop for up
    // to minutes.
    m_gl->Flush();
}

std::vector<uint8_t> FRenderDeviceGl::readPixels(const FRectI& rect) const
{
    // rect is in top-down coordinates as in setViewport; its lower edge becomes GL's origin.
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // Four bytes per pixel; a 10 by 5 rect gives 200 bytes.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> topDown(rows.size());
    // Alignment 1 tells GL to pack rows with no padding.
    m_gl->PixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl->ReadPixels(rect.left, m_clientSize.y - rect.bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                     rows.data());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // GL returns the bottom row first, so row y of the result copies GL row height - 1 - y; with
    // height 5, row 0 takes GL row 4.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&topDown[y * rowBytes], &rows[(height - 1 - y) * rowBytes], rowBytes);
    return topDown;
}
