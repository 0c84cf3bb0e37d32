// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexPixelFormat.h"

#include "TarvexFailures.h"

#include <QOpenGLContext>

#include <atomic>

namespace {
// Stays in force until set back to false; GetPixelFormat reads it at each attempt.
std::atomic<bool> gRefuseAllPixelFormats {false};
}

void RefuseAllPixelFormatsForTesting(bool aRefuse)
{
    gRefuseAllPixelFormats = aRefuse;
}

// The list mixes bare flags with keys followed by a value, and a 0 in key position ends it. It is
// built locally first so that its full length is known before the caller's array is touched: 12
// words with every option off, 20 with all of them on, which fits the 32 here.
void GetPixelFormatAttributes(bool aDepthBuffer, bool aMultisampling, bool aStereo,
    bool aStencilBuffer, uint32_t *anAttributeArray, unsigned int anArrayLength)
{
    uint32_t theList[32];
    unsigned int n = 0;
    theList[n++] = PixelFormatOpenGLProfile;
    theList[n++] = PixelFormatProfileVersion3_2Core;
    theList[n++] = PixelFormatAccelerated;
    theList[n++] = PixelFormatNoRecovery;
    theList[n++] = PixelFormatDoubleBuffer;
    theList[n++] = PixelFormatColorSize;
    theList[n++] = 32;
    theList[n++] = PixelFormatAlphaSize;
    theList[n++] = 8;
    theList[n++] = PixelFormatDepthSize;
    // Without a depth buffer the value is 0. That does not end the list, because the reader takes
    // it as the value of the key before it.
    theList[n++] = aDepthBuffer ? 24 : 0;
    if (aMultisampling) {
        theList[n++] = PixelFormatMultisample;
        theList[n++] = PixelFormatSampleBuffers;
        theList[n++] = 1;
        theList[n++] = PixelFormatSamples;
        theList[n++] = 8;
    }
    if (aStereo)
        theList[n++] = PixelFormatStereo;
    if (aStencilBuffer) {
        theList[n++] = PixelFormatStencilSize;
        theList[n++] = 8;
    }
    theList[n++] = 0;

    if (anAttributeArray == nullptr || anArrayLength < n)
        AssertionFailure(__FILE__, __LINE__, "GetPixelFormatAttributes",
            "anAttributeArray[] isn't long enough.");
    for (unsigned int i = 0; i < n; i++)
        anAttributeArray[i] = theList[i];
}

// Starts from a single-buffered format with no depth, stencil or samples, so whatever the list
// leaves out stays off. The list must end with 0, since no length is passed.
QSurfaceFormat SurfaceFormatFromAttributes(const uint32_t *anAttributes)
{
    QSurfaceFormat theFormat;
    theFormat.setRenderableType(QSurfaceFormat::OpenGL);
    theFormat.setVersion(3, 3);
    theFormat.setProfile(QSurfaceFormat::CoreProfile);
    theFormat.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    theFormat.setDepthBufferSize(0);
    theFormat.setStencilBufferSize(0);
    theFormat.setSamples(0);

    // Each key that has a value must step past it here. Otherwise the 8 after PixelFormatAlphaSize
    // would be read as PixelFormatColorSize, which is also 8, and a depth of 0 would end the loop
    // early.
    for (const uint32_t *a = anAttributes; *a != 0; a++) {
        switch (*a) {
            case PixelFormatOpenGLProfile:
                a++;  // always core here
                break;
            case PixelFormatDoubleBuffer:
                theFormat.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
                break;
            case PixelFormatColorSize: {
                // The colour size counts all four channels, so 32 gives 8 bits each.
                int theBitsPerChannel = (int)*++a / 4;
                theFormat.setRedBufferSize(theBitsPerChannel);
                theFormat.setGreenBufferSize(theBitsPerChannel);
                theFormat.setBlueBufferSize(theBitsPerChannel);
                break;
            }
            case PixelFormatAlphaSize:
                theFormat.setAlphaBufferSize((int)*++a);
                break;
            case PixelFormatDepthSize:
                theFormat.setDepthBufferSize((int)*++a);
                break;
            case PixelFormatStencilSize:
                theFormat.setStencilBufferSize((int)*++a);
                break;
            case PixelFormatSamples:
                theFormat.setSamples((int)*++a);
                break;
            // Its value is skipped: the sample count alone turns multisampling on.
            case PixelFormatSampleBuffers:
                a++;
                break;
            case PixelFormatStereo:
                theFormat.setStereo(true);
                break;
            default:  // flags without a value that every context here has
                break;
        }
    }
    // The swap waits for the vertical refresh where the driver offers that, so
    // frames do not tear; where it does not (Xvfb), the display link paces us.
    theFormat.setSwapInterval(1);
    return theFormat;
}

// Compares the context's real format with the request. Colour depth and swap behaviour are not
// compared, so a difference there does not reject a context.
bool ContextMeetsRequest(const QSurfaceFormat &aRequest, const QSurfaceFormat &anActual)
{
    // The pair compares major before minor, so 4.0 passes and 3.2 fails.
    if (anActual.version() < qMakePair(3, 3) || anActual.profile() != QSurfaceFormat::CoreProfile)
        return false;
    if (anActual.depthBufferSize() < aRequest.depthBufferSize())
        return false;
    if (anActual.stencilBufferSize() < aRequest.stencilBufferSize())
        return false;
    // Asked for 8 samples, a context with 4 passes and one with 0 or 1 does not.
    if (aRequest.samples() > 1 && anActual.samples() < 2)
        return false;  // fewer samples than asked still counts as multisampled
    if (aRequest.stereo() && !anActual.stereo())
        return false;
    // A minimum only: a request for no alpha also accepts a context that has 8 bits of it.
    return anActual.alphaBufferSize() >= aRequest.alphaBufferSize();
}

std::optional<QSurfaceFormat> GetPixelFormat(bool aDepthBuffer, bool aMultisampling, bool aStereo,
    bool aStencilBuffer, bool aNoAlpha, std::unique_ptr<QOpenGLContext> *aContext)
{
    if (aStereo && aStencilBuffer)
        AssertionFailure(__FILE__, __LINE__, "GetPixelFormat",
            "We never plan to use quad-buffered stereo and interlaced stereo at the same "
            "time.");

    // Multisampling is given up first, then stereo and stencil together with multisampling
    // restored, and last all three. The depth buffer is never given up. With depth, multisampling
    // and stencil asked for, the order is all three, depth and stencil, depth and multisampling,
    // depth alone.
    const bool theRequests[4][4] = {
        {aDepthBuffer, aMultisampling, aStereo, aStencilBuffer},
        {aDepthBuffer, false, aStereo, aStencilBuffer},
        {aDepthBuffer, aMultisampling, false, false},
        {aDepthBuffer, false, false, false},
    };
    for (const bool *r : theRequests) {
        uint32_t theAttributes[64];
        GetPixelFormatAttributes(r[0], r[1], r[2], r[3], theAttributes, 64);
        QSurfaceFormat theRequest = SurfaceFormatFromAttributes(theAttributes);
        // The attribute list always asks for 8 alpha bits, so the opaque case is set on the
        // finished format.
        if (aNoAlpha)
            theRequest.setAlphaBufferSize(0);

        std::unique_ptr<QOpenGLContext> theProbe(new QOpenGLContext);
        theProbe->setFormat(theRequest);
        // The refusal is tested first, so no context is created then. The probe's format is
        // compared only after create(), when it tells what the driver gave.
        if (!gRefuseAllPixelFormats && theProbe->create()
            && ContextMeetsRequest(theRequest, theProbe->format())) {
            if (aContext != nullptr)
                *aContext = std::move(theProbe);
            // Returns the format asked for, not the one obtained. A probe that is not handed over
            // is destroyed here, and when all four requests fail *aContext is left as it was.
            return theRequest;
        }
    }
    return std::nullopt;
}
