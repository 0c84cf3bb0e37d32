// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL version and error texts, shader programs from resource files,
// textures, and the hue colour scale.
#include "TarvexGL.h"

#include "TarvexResources.h"
#include "TarvexUTF16.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Wraps the OpenGL calls for version checks, error texts, shader programs and textures, and
// computes mipmaps and hue colours on the processor. SetUpShaderProgram takes two resource files
// through compiling and linking and gives back null or a text saying which step failed. A texture
// is made in two steps: SetUpTextureAllowing creates it and sets its sampling, then
// SetTextureImage fills it with a chain of levels from MakeNextMipmapLevel. The state kept between
// calls is the replaceable source of GL strings and one log buffer for each thread.
GLStringSource gGLStringSource = nullptr;

// The replacement source is asked first, so a test can read versions without a GL context.
const char *GetGLString(GLenum aName)
{
    if (gGLStringSource != nullptr)
        return gGLStringSource(aName);
    return reinterpret_cast<const char *>(glGetString(aName));
}

// Holds the last compiler or linker log of the thread that asked for it:
// windows draw on threads of their own, and each thread's message stays its
// own until that thread asks again.
constexpr unsigned int kInfoLogSize = 1024;
// Error texts may point straight into this buffer, so a caller must not free them and must copy
// one that has to outlast the thread's next log.
thread_local Char16 gInfoLog[kInfoLogSize];

// The GL's log for anObject as UTF-16 in gInfoLog, or aConversionFailure.
ErrorText GetInfoLog(GLuint anObject, bool anIsProgram, ErrorText aConversionFailure)
{
    // Starting from zeros makes a log that the GL leaves unwritten read as an empty text.
    char theLog[kInfoLogSize] = {0};
    if (anIsProgram)
        glGetProgramInfoLog(anObject, (GLsizei)kInfoLogSize, nullptr, theLog);
    else
        glGetShaderInfoLog(anObject, (GLsizei)kInfoLogSize, nullptr, theLog);
    theLog[kInfoLogSize - 1] = 0;
    if (!UTF8toUTF16(theLog, gInfoLog, kInfoLogSize))
        return aConversionFailure;
    // Even an empty log gives a non-null pointer, so the caller still sees a failure.
    return gInfoLog;
}

// Compiles the prefix and the file's bytes into *aShader; the file needs no
// terminating zero because its length is passed.
ErrorText CompileShader(GLuint *aShader, GLenum aType, const char *aPrefix, const uint8_t *aSource,
    uint32_t aSourceLength, ErrorText aConversionFailure)
{
    *aShader = glCreateShader(aType);
    // The GL joins the three strings in order. The prefix leads because #version must come before
    // any other code, and the line break keeps the file's first line apart from a prefix that
    // doesn't end in one.
    const GLchar *theStrings[3] = {aPrefix, "\n", reinterpret_cast<const GLchar *>(aSource)};
    // A length of -1 marks a string that ends in a zero.
    const GLint theLengths[3] = {-1, -1, (GLint)aSourceLength};
    glShaderSource(*aShader, 3, theStrings, theLengths);
    glCompileShader(*aShader);
    GLint theStatus = GL_FALSE;
    glGetShaderiv(*aShader, GL_COMPILE_STATUS, &theStatus);
    // On failure the shader object stays in *aShader, and the caller has to delete it.
    if (theStatus == GL_FALSE)
        return GetInfoLog(*aShader, false, aConversionFailure);
    return nullptr;
}

}  // namespace

void SetGLStringSource(GLStringSource aSource)
{
    gGLStringSource = aSource;
}

uint32_t ParseOpenGLVersion(const char *aVersionString)
{
    int theMajor = 0, theMinor = 0;
    // Reading stops after the second number, so a vendor's text behind it does no harm; a text
    // that begins with letters gives 0.
    if (aVersionString == nullptr || sscanf(aVersionString, "%d.%d", &theMajor, &theMinor) != 2)
        return 0;
    // With minor numbers below 256, versions compare as plain integers: 3.2 gives 770, which is
    // less than the 1025 of 4.1.
    return (uint32_t)theMajor * 256 + (uint32_t)theMinor;
}

uint32_t GetOpenGLVersion(GLenum aName)
{
    return ParseOpenGLVersion(GetGLString(aName));
}

ErrorText GetOpenGLErrorText(void)
{
    // glGetError clears the flag it returns, so a caller that wants the queue empty has to ask
    // until the result is null.
    switch (glGetError()) {
        case GL_NO_ERROR:
            return nullptr;
        case GL_INVALID_ENUM:
            return u"GL_INVALID_ENUM:  GLenum argument out of range.";
        case GL_INVALID_VALUE:
            return u"GL_INVALID_VALUE:  Numeric argument out of range.";
        case GL_INVALID_OPERATION:
            return u"GL_INVALID_OPERATION:  Operation illegal in current state.";
        case GL_OUT_OF_MEMORY:
            return u"GL_OUT_OF_MEMORY:  Not enough memory left to execute command.";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return u"GL_INVALID_FRAMEBUFFER_OPERATION:  Framebuffer object is not complete.";
        default:
            return u"Unknown OpenGL error.";
    }
}

ErrorText SetUpShaderProgram(GLuint *aShaderProgram, const Char16 *aVertexShaderFileName,
    const Char16 *aFragmentShaderFileName, unsigned int anAttributeCount,
    const AttributeBinding *anAttributes)
{
    // Each step below runs only while theError is null, so the first failure is the one reported
    // and every path reaches the shared clean-up at the end.
    ErrorText theError = nullptr;
    uint32_t theVertexLength = 0, theFragmentLength = 0;
    uint8_t *theVertexSource = nullptr, *theFragmentSource = nullptr;
    GLuint theVertexShader = 0, theFragmentShader = 0;

    // The GL ignores the name 0 here, so the caller must start with 0 or a program of its own,
    // never an uninitialised value.
    glDeleteProgram(*aShaderProgram);
    *aShaderProgram = 0;

    theError =
        GetPathContents(u"Shaders", aVertexShaderFileName, &theVertexLength, &theVertexSource);
    if (theError == nullptr)
        theError = GetPathContents(
            u"Shaders", aFragmentShaderFileName, &theFragmentLength, &theFragmentSource);

    // The version line is supplied here, so the shader files must not carry one of their own.
    if (theError == nullptr)
        theError = CompileShader(&theVertexShader, GL_VERTEX_SHADER, "#version 150\n",
            theVertexSource, theVertexLength,
            u"Internal error:  failed to convert the vertex shader compiler's info log from ASCII "
            u"to UTF-16");

    // gl_FragColor is gone from the core profile; the bodies keep using it.
    if (theError == nullptr)
        theError = CompileShader(&theFragmentShader, GL_FRAGMENT_SHADER,
            "#version 150\n#define gl_FragColor outColor\nout vec4 outColor;\nprecision highp "
            "float;\n",
            theFragmentSource, theFragmentLength,
            u"Internal error:  failed to convert the fragment shader compiler's info log from "
            u"ASCII to UTF-16");

    if (theError == nullptr) {
        *aShaderProgram = glCreateProgram();
        if (*aShaderProgram == 0) {
            theError = u"Couldn't create *aShaderProgram";
        } else {
            glAttachShader(*aShaderProgram, theVertexShader);
            glAttachShader(*aShaderProgram, theFragmentShader);
            // Attribute locations take effect at the next link, so they must be bound before
            // glLinkProgram.
            for (unsigned int i = 0; i < anAttributeCount; i++)
                glBindAttribLocation(
                    *aShaderProgram, anAttributes[i].itsLocation, anAttributes[i].itsName);
            glLinkProgram(*aShaderProgram);

            GLint theStatus = GL_FALSE;
            glGetProgramiv(*aShaderProgram, GL_LINK_STATUS, &theStatus);
            // The log has to be fetched now, because the failed program is deleted below.
            if (theStatus == GL_FALSE)
                theError = GetInfoLog(*aShaderProgram, true,
                    u"Internal error:  failed to convert the shader linker's info log from ASCII "
                    u"to UTF-16");
        }
    }

    // glShaderSource copied the text, so the files' bytes are no longer needed.
    FreePathContents(&theVertexLength, &theVertexSource);
    FreePathContents(&theFragmentLength, &theFragmentSource);
    // A linked program keeps working without its shaders.
    glDeleteShader(theVertexShader);
    // A name still 0 after an early failure is ignored, and a shader still attached is only
    // marked, to go when its program does.
    glDeleteShader(theFragmentShader);
    if (theError != nullptr) {
        glDeleteProgram(*aShaderProgram);
        *aShaderProgram = 0;
    }
    return theError;
}

void SetUpTextureAllowing(GLuint *aTexture, GLenum aWrapMode, GLenum aMinFilter,
    int anAnisotropyChoice, bool anAnisotropicFilteringAvailable)
{
    // As with programs, *aTexture must hold 0 or a real texture name on entry.
    glDeleteTextures(1, aTexture);
    glGenTextures(1, aTexture);
    // The parameters below apply to whichever texture is bound, so the binding must come first.
    glBindTexture(GL_TEXTURE_2D, *aTexture);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)aWrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)aWrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)aMinFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // Without the extension its enum is unknown, and these calls would leave a GL_INVALID_ENUM for
    // a later error check to find.
    if (anAnisotropicFilteringAvailable) {
        GLfloat theAnisotropy = 1.0f;
        if (anAnisotropyChoice == 1)
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &theAnisotropy);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, theAnisotropy);
    }
}

// Halving in two rounded steps can differ from one rounded mean of four. With 0 and 1 in the low
// row and 0 and 0 in the high one, the row means are 1 and 0 and the result is 1, although the
// true mean is 0.25.
void MakeNextMipmapLevel(
    const uint8_t *aLevel, unsigned int aWidth, unsigned int aHeight, uint8_t *aNextLevel)
{
    const unsigned int theNextWidth = aWidth > 1 ? aWidth / 2 : 1;
    const unsigned int theNextHeight = aHeight > 1 ? aHeight / 2 : 1;
    // A side of 1 has no second texel, so its step is 0 and the texel is averaged with itself,
    // which leaves it unchanged and keeps the reads inside the image.
    const unsigned int dx = aWidth > 1 ? 1 : 0, dy = aHeight > 1 ? 1 : 0;
    for (unsigned int y = 0; y < theNextHeight; y++) {
        const uint8_t *theLow = aLevel + (size_t)(2 * y * dy) * aWidth * 4;
        const uint8_t *theHigh = theLow + (size_t)dy * aWidth * 4;
        uint8_t *theOut = aNextLevel + (size_t)y * theNextWidth * 4;
        for (unsigned int x = 0; x < theNextWidth; x++) {
            // These are the byte offsets of the two neighbours in a row: for x = 3 in a wide
            // image, 24 and 28.
            const size_t a = (size_t)(2 * x * dx) * 4, b = a + dx * 4;
            for (unsigned int c = 0; c < 4; c++) {
                // Along the row first, then across the rows, each halving
                // rounded half up: Mesa's bilinear blit rounds the same way.
                const unsigned int theLowMean = (theLow[a + c] + theLow[b + c] + 1u) >> 1;
                const unsigned int theHighMean = (theHigh[a + c] + theHigh[b + c] + 1u) >> 1;
                theOut[4 * x + c] = (uint8_t)((theLowMean + theHighMean + 1u) >> 1);
            }
        }
    }
}

void SetTextureImage(
    GLuint aTexture, unsigned int aWidth, unsigned int aHeight, const uint8_t *aPixels)
{
    // Powers of two halve exactly down to 1, so no row or column is dropped on the way. Any other
    // size returns before the texture is touched.
    if (aTexture == 0 || !IsPowerOfTwo(aWidth) || !IsPowerOfTwo(aHeight))
        return;
    glBindTexture(GL_TEXTURE_2D, aTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)aWidth, (GLsizei)aHeight, 0, GL_RGBA,
        GL_UNSIGNED_BYTE, aPixels);

    // The levels are made here rather than by glGenerateMipmap: on llvmpipe
    // that compiles a blit shader first, a tenth of a second before the
    // first frame, for the same bytes.
    std::vector<uint8_t> theLevel(aPixels, aPixels + (size_t)aWidth * aHeight * 4);
    // Two buffers take turns as source and target; the GL copies the pixels at each upload, so
    // they can be reused at once.
    std::vector<uint8_t> theNextLevel;
    unsigned int w = aWidth, h = aHeight;
    GLint theLevelNumber = 0;
    // The longer side decides the number of levels: 8 × 2 goes to 4 × 1, 2 × 1 and 1 × 1, so
    // theLevelNumber ends at 3.
    while (w > 1 || h > 1) {
        const unsigned int theNextWidth = w > 1 ? w / 2 : 1, theNextHeight = h > 1 ? h / 2 : 1;
        theNextLevel.resize((size_t)theNextWidth * theNextHeight * 4);
        MakeNextMipmapLevel(theLevel.data(), w, h, theNextLevel.data());
        theLevelNumber++;
        glTexImage2D(GL_TEXTURE_2D, theLevelNumber, GL_RGBA, (GLsizei)theNextWidth,
            (GLsizei)theNextHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, theNextLevel.data());
        theLevel.swap(theNextLevel);
        w = theNextWidth;
        h = theNextHeight;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // This limits sampling to the levels uploaded here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, theLevelNumber);
}

bool IsPowerOfTwo(uint32_t x)
{
    // Zero has no set bit, so the loop below would never end on it.
    if (x == 0)
        return false;
    // Dropping the trailing zero bits leaves 1 only for a power of two: 8 ends at 1, but 12 ends
    // at 3.
    while ((x & 1) == 0)
        x >>= 1;
    return x == 1;
}

void GetHueColor(double aHue, double aColor[4])
{
    static const double theKeyColors[6][3] = {
        {1.0, 0.0, 0.0},  // red
        {0.875, 0.875, 0.0},  // yellow
        {0.0, 0.875, 0.0},  // green
        {0.0, 0.75, 0.75},  // cyan
        {0.0, 0.0, 1.0},  // blue
        {0.875, 0.0, 0.875},  // magenta
    };
    // Written this way round, the comparison also turns a NaN into 0, which keeps the index below
    // valid.
    const double h = aHue > 0.0 ? aHue : 0.0;
    const double x = h > 1.0 ? 6.0 : 6.0 * h;
    // k is the key colour at or before the hue and f the way to the next one. A hue of 0.25 gives
    // x = 1.5, halfway from yellow to green: 0.4375, 0.875, 0. A hue of 1 gives k = 6, which the
    // remainder brings back to red.
    const unsigned int k = (unsigned int)std::floor(x);
    const double f = x - (double)k;
    for (int i = 0; i < 3; i++)
        aColor[i] = theKeyColors[k % 6][i] * (1.0 - f) + theKeyColors[(k + 1) % 6][i] * f;
    aColor[3] = 1.0;
}
