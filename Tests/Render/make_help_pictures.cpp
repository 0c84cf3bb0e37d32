// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the help pages' pictures of the two level palettes through the game's
// own renderer, on the headless context: one 4×4×4×4 maze from a fixed seed,
// turned the same way, once in the hues and once in the colour-blind palette.
// Run by tools/make-help-pictures.sh; writes levels-hues.png and
// levels-colour-blind.png into the folder it is given.
#include "HeadlessGL.h"
#include "KesmorCapture.h"
#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorRender.h"
#include "TarvexImage.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 288, kHeight = 144;  // as the help pages show them
constexpr unsigned int kMazeSize = 4;
constexpr unsigned int kSeed = 20181;

// A turn that shows the box's floor and the levels side by side.
void PlaceMaze(ModelData *md)
{
    srandom(kSeed);
    ResetMaze(md, kMazeSize);
    const double a = 0.95, b = 0, c = -0.3, d = 0.1;
    const double theLength = std::sqrt(a * a + b * b + c * c + d * d);
    md->itsOrientation = {a / theLength, b / theLength, c / theLength, d / theLength};
    md->itsAngularVelocity = {0, 0, 0};
    md->itsSimulation = SimulationNone;
    md->itsSimulationElapsedTime = 0;
    md->itsMazeIsSolved = false;
}

bool WritePicture(
    ModelData *md, GraphicsDataGL *gl, LevelPalette aPalette, const std::string &aPath)
{
    SetLevelPalette(md, aPalette);
    if (SetUpGraphicsAsNeeded(md, gl) != nullptr)
        return false;
    std::vector<uint8_t> theBytes((size_t)kWidth * kHeight * 4);
    if (RenderFrameToBuffer(md, gl, true, kWidth, kHeight, theBytes.data()) != nullptr)
        return false;
    // The GL's rows come bottom first.
    const QImage theImage =
        QImage(theBytes.data(), (int)kWidth, (int)kHeight, (int)kWidth * 4, QImage::Format_RGBA8888)
            .mirrored(false, true);
    return theImage.save(QString::fromStdString(aPath), "PNG");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (!HeadlessGL::MakeCurrent()) {
        std::fprintf(stderr, "no headless OpenGL 3.3 core context\n");
        return 1;
    }
    auto md = std::make_unique<ModelData>();
    SetUpModelData(md.get());
    auto gl = std::make_unique<GraphicsDataGL>();
    PlaceMaze(md.get());
    const std::string theFolder = argv[1];
    const struct {
        LevelPalette itsPalette;
        const char *itsName;
    } thePictures[] = {
        {LevelPaletteHues, "levels-hues.png"},
        {LevelPaletteColourBlind, "levels-colour-blind.png"},
    };
    int theStatus = 0;
    for (const auto &p : thePictures) {
        const std::string thePath = theFolder + "/" + p.itsName;
        if (WritePicture(md.get(), gl.get(), p.itsPalette, thePath)) {
            std::printf("wrote %s\n", thePath.c_str());
        } else {
            std::fprintf(stderr, "could not draw or write %s\n", thePath.c_str());
            theStatus = 1;
        }
    }
    ShutDownGraphics(gl.get());
    return theStatus;
}
