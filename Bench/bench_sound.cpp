// SPDX-License-Identifier: GPL-3.0-or-later
// Sound start-up and response: the cost of loading the SoundFont, what
// making an AudioPlayer costs the main thread (the loading is moved off it), and the
// delay from PlaySound of "MazeSolved.mid" to its first audible sample.
#include "TarvexAudio.h"
#include "TarvexMixer.h"
#include "TarvexSound.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr size_t kDeviceBlock = 512;  // the device's buffer, as TarvexAudio opens it
constexpr float kAudible = 0.001f;  // -60 dBFS

void BM_LoadSoundFont(benchmark::State &aState)
{
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    for (auto _ : aState) {
        fluid_settings_t *theSettings = new_fluid_settings();
        fluid_settings_setnum(theSettings, "synth.sample-rate", kMixerSampleRate);
        fluid_synth_t *theSynth = new_fluid_synth(theSettings);
        int theFont = fluid_synth_sfload(theSynth, AudioOptions {}.itsSoundFontPath, 1);
        benchmark::DoNotOptimize(theFont);
        aState.PauseTiming();
        delete_fluid_synth(theSynth);
        delete_fluid_settings(theSettings);
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSoundFont)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the window waits for, and then what runs beside it until audio is ready.
void SetUpAudioOnce(benchmark::State &aState, bool aWaitForReady)
{
    std::string theDriver = "no output";
    for (auto _ : aState) {
        auto thePlayer = std::make_unique<AudioPlayer>();
        if (aWaitForReady)
            thePlayer->waitUntilReady();
        aState.PauseTiming();
        thePlayer->waitUntilReady();
        if (const char *theName = SDL_GetCurrentAudioDriver())
            theDriver = theName;
        thePlayer.reset();
        aState.ResumeTiming();
    }
    aState.SetLabel(theDriver);
}

void BM_SetUpAudioOnMainThread(benchmark::State &aState)
{
    SetUpAudioOnce(aState, false);
}
BENCHMARK(BM_SetUpAudioOnMainThread)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SetUpAudioUntilReady(benchmark::State &aState)
{
    SetUpAudioOnce(aState, true);
}
BENCHMARK(BM_SetUpAudioUntilReady)->Unit(benchmark::kMillisecond)->Iterations(20);

// Pulled in device-sized blocks: the PlaySound call itself is timed, and the
// audio before the first audible sample is reported as a counter. A device
// adds at most one buffer on top.
void BM_PlaySoundToFirstAudibleSample(benchmark::State &aState)
{
    auto thePlayer = std::make_unique<AudioPlayer>(AudioOptions {AudioOutputPulled});
    thePlayer->waitUntilReady();
    std::vector<float> theBlock(kDeviceBlock * kMixerChannels);
    double theSilentFrames = 0;
    for (auto _ : aState) {
        PlaySound(u"MazeSolved.mid");
        aState.PauseTiming();
        size_t theFrames = 0;
        for (bool theHeard = false; !theHeard && theFrames < size_t(kMixerSampleRate);) {
            thePlayer->render(theBlock.data(), kDeviceBlock);
            for (size_t i = 0; i < kDeviceBlock && !theHeard; i++, theFrames++)
                theHeard = std::fabs(theBlock[2 * i]) > kAudible
                    || std::fabs(theBlock[2 * i + 1]) > kAudible;
        }
        theSilentFrames += double(theFrames);
        thePlayer->render(theBlock.data(), kDeviceBlock);
        aState.ResumeTiming();
    }
    thePlayer.reset();
    aState.counters["audio_ms_to_first_sample"] =
        theSilentFrames / double(aState.iterations()) * 1000.0 / kMixerSampleRate;
    aState.counters["device_buffer_ms"] = kDeviceBlock * 1000.0 / kMixerSampleRate;
}
BENCHMARK(BM_PlaySoundToFirstAudibleSample)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

int main(int argc, char **argv)
{
    // Run from the build tree, the resources lie beside the executables in bin/.
    if (std::getenv("KESMOR_RESOURCE_DIR") == nullptr) {
        std::error_code theError;
        std::filesystem::path theExe = std::filesystem::read_symlink("/proc/self/exe", theError);
        setenv("KESMOR_RESOURCE_DIR", (theExe.parent_path() / "../bin/Resources").c_str(), 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
