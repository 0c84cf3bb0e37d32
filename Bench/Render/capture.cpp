// SPDX-License-Identifier: GPL-3.0-or-later
// A 4096 × 4096 capture with TIFF, as Copy and Save make it (time and peak
// memory), and the TIFF encoding of such a picture alone.
#include "RenderBench.h"

#include "KesmorCapture.h"
#include "KesmorGraphics.h"
#include "KesmorRender.h"
#include "TarvexAllocation.h"
#include "TarvexImage.h"
#include "TarvexTIFF.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace RenderBench;

namespace {

double PeakMemoryMiB()
{
    struct rusage theUsage;
    getrusage(RUSAGE_SELF, &theUsage);
    return (double)theUsage.ru_maxrss / 1024.0;
}

// The resident memory now, in MiB.
double ResidentMemoryMiB()
{
    long thePages = 0, theResident = 0;
    FILE *theFile = std::fopen("/proc/self/statm", "r");
    if (theFile != nullptr) {
        if (std::fscanf(theFile, "%ld %ld", &thePages, &theResident) != 2)
            theResident = 0;
        std::fclose(theFile);
    }
    return (double)theResident * (double)sysconf(_SC_PAGESIZE) / 1048576.0;
}

// What Copy and Save do for a 4096 × 4096 picture: multisampled off-screen
// frame (in strips), each strip read back top row first and compressed to
// LZW TIFF while the next is drawn. The peak above the state before it is
// what a capture adds to the running game.
void BM_Capture4096WithTIFF(benchmark::State &aState)
{
    ModelData *md = Scene(4);
    const uint32_t W = 4096, H = 4096;
    size_t theTIFFBytes = 0;
    const double theResidentBefore = ResidentMemoryMiB();
    for (auto _ : aState) {
        // Left uninitialised, as the view's bitmap is.
        std::unique_ptr<uint8_t[]> thePixels(new uint8_t[(size_t)W * H * 4]);
        AdviseHugePages(thePixels.get(), (size_t)W * H * 4);
        TIFFEncoding theEncoding(thePixels.get(), W, H);
        ImageRows theOrder;
        theOrder.itsTopRowFirst = true;
        theOrder.itsRowsRead = [&theEncoding](uint32_t aFirstRow, uint32_t aRowCount) {
            theEncoding.rowsAreFinal(aFirstRow, aRowCount);
        };
        ErrorText theError =
            RenderFrameToBuffer(md, SceneGraphics(md), true, W, H, thePixels.get(), theOrder);
        std::vector<uint8_t> theTIFF;
        if (theError != nullptr || !theEncoding.finish(&theTIFF)) {
            aState.SkipWithError("capture failed");
            break;
        }
        theTIFFBytes = theTIFF.size();
    }
    aState.counters["tiff_MiB"] = (double)theTIFFBytes / 1048576.0;
    aState.counters["peak_rss_MiB"] = PeakMemoryMiB();
    aState.counters["peak_above_start_MiB"] = PeakMemoryMiB() - theResidentBefore;
}
BENCHMARK(BM_Capture4096WithTIFF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EncodeTIFF4096(benchmark::State &aState)
{
    ModelData *md = Scene(4);
    const uint32_t W = 4096, H = 4096;
    std::vector<uint8_t> thePixels((size_t)W * H * 4);
    RenderFrameToBuffer(md, SceneGraphics(md), true, W, H, thePixels.data());
    for (auto _ : aState) {
        std::vector<uint8_t> theTIFF;
        EncodeTIFF(thePixels.data(), W, H, &theTIFF);
        benchmark::DoNotOptimize(theTIFF.data());
    }
}
BENCHMARK(BM_EncodeTIFF4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
