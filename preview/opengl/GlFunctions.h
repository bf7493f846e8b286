/*
 * Keeps the OpenGL functions as one macro list of name and type pairs, expanded twice: the struct
 * turns each pair into a null function pointer, and load, in the source file, turns the same pairs
 * into lookups by name. A context has to be current before load runs, because the lookup it is
 * given answers for that context. After load returns true, callers reach OpenGL through the
 * members of the filled struct, for example gl.glClear(mask) on an object named gl. The struct has
 * no state besides these pointers and does not own the context they came from.
 */
#pragma once

// The OpenGL 3.3 core entry points the preview's device and the headless
// renderer call, looked up through the current context's own lookup function
// (Qt's, EGL's), so nothing here links against an OpenGL library or a toolkit.

#include <GL/glcorearb.h>

#include <functional>

namespace vestrel {

// OpenGL 1.1's own: where a toolkit's <GL/gl.h> came first, glcorearb.h skips
// its 1.1 part and these types are missing.
using GlBindTextureProc = void(APIENTRY*)(GLenum target, GLuint texture);
using GlDeleteTexturesProc = void(APIENTRY*)(GLsizei n, const GLuint* textures);
using GlGenTexturesProc = void(APIENTRY*)(GLsizei n, GLuint* textures);

// To use another OpenGL function, add a line here; the member and its lookup both follow from it.
// The name has to be spelled just as OpenGL spells it, since load turns it into the string it
// looks up: X(glClear, PFNGLCLEARPROC) becomes a member glClear and a lookup of "glClear". The
// type has to be that function's own signature, because load casts the looked-up address to it and
// the compiler cannot check the match. Each entry is required: a function that some contexts lack
// would make load return false there, even if it is rarely called.
#define VESTREL_GL_FUNCTIONS(X)                                    \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
    X(glAttachShader, PFNGLATTACHSHADERPROC)                       \
    X(glBindBuffer, PFNGLBINDBUFFERPROC)                           \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)               \
    X(glBindTexture, GlBindTextureProc)                            \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
    X(glBufferData, PFNGLBUFFERDATAPROC)                           \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
    X(glClear, PFNGLCLEARPROC)                                     \
    X(glClearColor, PFNGLCLEARCOLORPROC)                           \
    X(glClearDepth, PFNGLCLEARDEPTHPROC)                           \
    X(glColorMask, PFNGLCOLORMASKPROC)                             \
    X(glCompileShader, PFNGLCOMPILESHADERPROC)                     \
    X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC)       \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                     \
    X(glCreateShader, PFNGLCREATESHADERPROC)                       \
    X(glCullFace, PFNGLCULLFACEPROC)                               \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)         \
    X(glDeleteShader, PFNGLDELETESHADERPROC)                       \
    X(glDeleteTextures, GlDeleteTexturesProc)                      \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC)                             \
    X(glDepthMask, PFNGLDEPTHMASKPROC)                             \
    X(glDisable, PFNGLDISABLEPROC)                                 \
    X(glDrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC)   \
    X(glEnable, PFNGLENABLEPROC)                                   \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(glFinish, PFNGLFINISHPROC)                                   \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(glFrontFace, PFNGLFRONTFACEPROC)                             \
    X(glGenBuffers, PFNGLGENBUFFERSPROC)                           \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)               \
    X(glGenTextures, GlGenTexturesProc)                            \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
    X(glGetError, PFNGLGETERRORPROC)                               \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC)                         \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC)                         \
    X(glGetString, PFNGLGETSTRINGPROC)                             \
    X(glGetStringi, PFNGLGETSTRINGIPROC)                           \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC)                         \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC)                         \
    X(glPolygonMode, PFNGLPOLYGONMODEPROC)                         \
    X(glReadPixels, PFNGLREADPIXELSPROC)                           \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)         \
    X(glScissor, PFNGLSCISSORPROC)                                 \
    X(glShaderSource, PFNGLSHADERSOURCEPROC)                       \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                           \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                     \
    X(glTexParameteriv, PFNGLTEXPARAMETERIVPROC)                   \
    X(glUniform1i, PFNGLUNIFORM1IPROC)                             \
    X(glUniform2f, PFNGLUNIFORM2FPROC)                             \
    X(glUniform3f, PFNGLUNIFORM3FPROC)                             \
    X(glUniform4f, PFNGLUNIFORM4FPROC)                             \
    X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)               \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
    X(glUseProgram, PFNGLUSEPROGRAMPROC)                           \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
    X(glViewport, PFNGLVIEWPORTPROC)

// A plain value: copying it copies the pointers, and the copies call the same functions. Until
// load has run, the members are null and must not be called. After a load that returned false,
// some may be set and others null, so the result has to be checked before the first call.
struct GlFunctions {
// The null default lets a member be tested before load has touched it. The helper macro is
// undefined right after its one use, so it does not leak into files that include this header.
#define VESTREL_GL_MEMBER(name, type) type name = nullptr;
    VESTREL_GL_FUNCTIONS(VESTREL_GL_MEMBER)
#undef VESTREL_GL_MEMBER

    // Looks every entry point up with the current context's lookup; false
    // when one is missing.
    bool load(const std::function<void*(const char*)>& lookup);
};

}  // namespace vestrel
