// SPDX-License-Identifier: GPL-3.0-or-later
// The game's OpenGL objects: created lazily before a frame in a fixed chain
// of stages (capabilities, programs, hue texture, buffers, vertex arrays),
// each guarded by its readiness flag in GraphicsDataGL, and all deleted by
// ShutDownGraphics. Everything here needs the model locked and the view's
// context current.
#pragma once

#include "KesmorGraphicsData.h"
#include "KesmorModelData.h"

// Creates whatever is missing; null when everything is ready. A failed stage
// leaves its flag false, so the next call tries it again.
ErrorText SetUpGraphicsAsNeeded(const ModelData *md, GraphicsDataGL *g);
// True when a view's first frame can go without the set-up: with no maze it
// is only cleared, so the programs, meshes and texture are made at the next
// frame (asked for here), off the path to the window's first picture.
bool CanDeferGraphicsSetUp(ModelData *md, const GraphicsDataGL *g);
void ShutDownGraphics(GraphicsDataGL *g);
void DeleteGraphicsBuffers(GraphicsDataGL *aGraphics);

ErrorText GetGraphicsCapabilities(GraphicsCapabilities *aCapabilities);
void ClearGraphicsCapabilities(GraphicsCapabilities *aCapabilities);

// Chooses the w-levels' colours. Needs only the model locked, not the
// context: the hue texture is remade before the next frame, as it no longer
// holds the model's palette.
bool HueTextureIsCurrent(const ModelData *md, const GraphicsDataGL *g);
void SetLevelPalette(ModelData *md, LevelPalette aPalette);

constexpr unsigned int kHueTextureWidth = 256;
// Texel i is the palette's colour at hue i/256, one RGBA byte quadruple each.
void MakeHueTextureImage(
    uint8_t aPixels[kHueTextureWidth * 4], LevelPalette aPalette = LevelPaletteHues);
