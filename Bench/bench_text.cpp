// SPDX-License-Identifier: GPL-3.0-or-later
// Text: parsing the English dictionary, loading it from its file, looking a
// phrase up, and converting a long UTF-8 text.
#include "TarvexDictionary.h"
#include "TarvexLanguage.h"
#include "TarvexResources.h"
#include "TarvexUTF16.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The benchmarks live in build/bench, the resources in build/bin/Resources.
void FindResources()
{
    if (std::getenv("KESMOR_RESOURCE_DIR") == nullptr) {
        std::filesystem::path theBench =
            std::filesystem::read_symlink("/proc/self/exe").parent_path();
        setenv("KESMOR_RESOURCE_DIR", (theBench / "../bin/Resources").c_str(), 1);
    }
}

struct FileBytes {
    uint32_t itsCount = 0;
    uint8_t *itsBytes = nullptr;
};

FileBytes ReadEnglish(benchmark::State &aState)
{
    FindResources();
    FileBytes theFile;
    if (GetPathContents(u"Languages", u"Kesmor-en.txt", &theFile.itsCount, &theFile.itsBytes))
        aState.SkipWithError("Kesmor-en.txt not found; set KESMOR_RESOURCE_DIR");
    return theFile;
}

void BM_ParseEnglishDictionary(benchmark::State &aState)
{
    FileBytes theFile = ReadEnglish(aState);
    for (auto _ : aState) {
        ParseLocalizedDictionary(theFile.itsBytes, theFile.itsCount);
        benchmark::DoNotOptimize(GetLocalizedDictionary());
        FreeLocalizedDictionary();
    }
    aState.SetBytesProcessed(int64_t(aState.iterations()) * theFile.itsCount);
    FreePathContents(&theFile.itsCount, &theFile.itsBytes);
}
BENCHMARK(BM_ParseEnglishDictionary);

// What the launch pays: the file read and the parse.
void BM_SetCurrentLanguageEnglish(benchmark::State &aState)
{
    FindResources();
    for (auto _ : aState) {
        SetCurrentLanguage(u"en");
        benchmark::DoNotOptimize(GetLocalizedDictionary());
    }
    SetCurrentLanguage(u"--");
}
BENCHMARK(BM_SetCurrentLanguageEnglish);

// The list runs newest first: the file's last key is found at once, its first
// key after the longest walk, and a missing key walks the whole list.
void BM_GetLocalizedText(benchmark::State &aState, const Char16 *aKey)
{
    FindResources();
    SetCurrentLanguage(u"en");
    for (auto _ : aState)
        benchmark::DoNotOptimize(GetLocalizedText(aKey));
    SetCurrentLanguage(u"--");
}
BENCHMARK_CAPTURE(BM_GetLocalizedText, NewestPhrase, u"HeightLabel");
BENCHMARK_CAPTURE(BM_GetLocalizedText, OldestPhrase, u"WindowTitle");
BENCHMARK_CAPTURE(BM_GetLocalizedText, Missing, u"No such key");

void BM_UTF8toUTF16(benchmark::State &aState)
{
    std::string theText;
    while (theText.size() + 6 <= 2047)
        theText += "a\xC3\xA9\xE8\xBF\xB7";  // one, two and three bytes
    static Char16 theBuffer[2048];
    for (auto _ : aState)
        benchmark::DoNotOptimize(UTF8toUTF16(theText.c_str(), theBuffer, 2048));
    aState.SetBytesProcessed(int64_t(aState.iterations()) * int64_t(theText.size()));
}
BENCHMARK(BM_UTF8toUTF16);

}  // namespace

BENCHMARK_MAIN();
