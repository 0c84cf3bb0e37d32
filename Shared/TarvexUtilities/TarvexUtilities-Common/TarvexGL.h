// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL utilities that know nothing of the game: the version check, the text
// of a glGetError code, shader programs built from resource files, textures,
// and the hue colour scale. Every GL call needs a current context.
#pragma once

#include "TarvexTypes.h"

#include <epoxy/gl.h>

// The functions below that take a Capabilities record take the game's
// GraphicsCapabilities: they read its flags by name, so these utilities need
// none of the game's headers.

// One row of a program's attribute table.
typedef struct {
    uint32_t itsLocation;
    const char *itsName;
} AttributeBinding;

// Major × 256 + minor of the GL string aName (always GL_VERSION), 0 if unreadable.
uint32_t GetOpenGLVersion(GLenum aName);
// The same reading of a version text: "4.1 Mesa" gives 1025, "abc" or null 0.
uint32_t ParseOpenGLVersion(const char *aVersionString);

// Tests only: where GetOpenGLVersion gets its string; null restores glGetString.
typedef const char *(*GLStringSource)(GLenum aName);
void SetGLStringSource(GLStringSource aSource);

// Reads one pending error with glGetError; null when there was none.
ErrorText GetOpenGLErrorText(void);

// Builds *aShaderProgram from two files of the "Shaders" resource folder,
// replacing any program it named. On failure *aShaderProgram is 0 and the
// result is the reason (a compiler or linker log lives in one static buffer
// that the next failure overwrites).
ErrorText SetUpShaderProgram(GLuint *aShaderProgram, const Char16 *aVertexShaderFileName,
    const Char16 *aFragmentShaderFileName, unsigned int anAttributeCount,
    const AttributeBinding *anAttributes);

// A new empty texture in *aTexture (the old one is deleted), left bound to
// GL_TEXTURE_2D. anAnisotropyChoice 1 asks for the largest anisotropy allowed;
// without anisotropic filtering available the texture gets no anisotropy.
void SetUpTextureAllowing(GLuint *aTexture, GLenum aWrapMode, GLenum aMinFilter,
    int anAnisotropyChoice, bool anAnisotropicFilteringAvailable);
template <typename Capabilities>
inline void SetUpTexture(GLuint *aTexture, GLenum aWrapMode, GLenum aMinFilter,
    int anAnisotropyChoice, const Capabilities *aCapabilities)
{
    SetUpTextureAllowing(aTexture, aWrapMode, aMinFilter, anAnisotropyChoice,
        aCapabilities->itsAnisotropicFilteringAvailable);
}
// Uploads aWidth × aHeight RGBA pixels with mipmaps; ignores a texture name of
// 0 and sides that are not powers of two. The levels, down to 1 × 1, are the
// ones glGenerateMipmap gives on Mesa, made on the processor; the texture's
// GL_TEXTURE_MAX_LEVEL is the last of them.
void SetTextureImage(
    GLuint aTexture, unsigned int aWidth, unsigned int aHeight, const uint8_t *aPixels);
// The mipmap level below an RGBA image of aWidth × aHeight (powers of two,
// not both 1) into aNextLevel, of max(1, aWidth/2) × max(1, aHeight/2): each
// texel the mean of the 2 × 2 texels above it (2 × 1 along a side of 1).
void MakeNextMipmapLevel(
    const uint8_t *aLevel, unsigned int aWidth, unsigned int aHeight, uint8_t *aNextLevel);

bool IsPowerOfTwo(uint32_t x);

// The hue scale: red at 0, through yellow, green, cyan and blue to magenta
// at 5/6, and red again at 1. Writes R, G, B and A (always 1).
void GetHueColor(double aHue, double aColor[4]);
