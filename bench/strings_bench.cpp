// The string table: reading the sample "strings.xml" and expanding the
// references of ten thousand layout texts into wide text through the GUI's
// localizer, beside a baseline doing the same with bare TinyXML and plain
// string operations (the same file read through PhysicsFS, a hash map of
// variant lists, the same find-and-replace and UTF-8 decoding).
//
// BM_Engine_StringTable is the engine, BM_Bare_StringTable its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio string_table wall <x> cpu <y>
#include "bench/baseline_ratio.h"

#include "game/src/localization/localizer_string_base.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/math/random15.h"

#include <benchmark/benchmark.h>
#include <physfs.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Each iteration builds the string table, expands every layout text with it and drops it again, so
// loading and expansion are timed together. The engine does this between StringBase::initialize()
// and shutdown(). The bare side has readBareTable() walk the XML into a BareTable, from which
// expandBare() replaces the references. Variants::get() remembers its place from one text to the
// next, so the table changes during expansion and each iteration needs a new one.
constexpr int kTexts = 10000;

const std::filesystem::path dataFolder = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources";

// What layouts hold: plain words, one reference, several, texts around them.
const std::vector<std::string>& layoutTexts()
{
    static const std::vector<std::string> texts = [] {
        const char* const kinds[] = {
            "$(menu/main/title)$",
            "Score",
            "$(menu/main/music)$: on",
            "$(hints/nothing_here)$",
            "$(menu/main/name)$ - $(menu/main/music)$ - $(menu/main/title)$",
            "$(hints/wrong_item)$",
            "$(ui/messages/save_corrupted)$",
            "Chapter one: the harbour",
        };
        std::vector<std::string> all;
        all.reserve(kTexts);
        // The eight kinds take turns, 1250 times each. Together they hold eight references, so
        // 10,000 texts also mean 10,000 lookups.
        for (int i = 0; i < kTexts; ++i)
            all.emplace_back(kinds[i % std::size(kinds)]);
        return all;
    }();
    return texts;
}

void setUp()
{
    // The static's initializer runs once, whichever benchmark comes first, since PhysicsFS must
    // not be initialized twice.
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        PHYSFS_mount(dataFolder.c_str(), nullptr, 1);
        return true;
    }();
    (void)ready;
}

void BM_Engine_StringTable(benchmark::State& state)
{
    setUp();
    LocalizerStringBase localizer;
    for (auto _ : state)
    {
        StringBase::initialize();
        for (const std::string& text : layoutTexts())
            benchmark::DoNotOptimize(localizer.localize(text));
        StringBase::shutdown();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_Engine_StringTable)->Unit(benchmark::kMillisecond);

// The baseline's table: each id's variants, handed out in turn or at random.
struct Variants
{
    std::vector<std::string> texts;
    bool random = false;
    // For cyclic texts this is the index to hand out next, for random ones the index drawn last.
    // Both uses need a non-empty texts, which readElements() ensures by storing no empty list.
    std::size_t next = 0;

    const std::string& get()
    {
        // A single random text takes the cyclic path, because the loop below could never draw a
        // different index. With three texts and next at 1, a draw of 4 is rejected (4 % 3 = 1),
        // while 5 gives index 2.
        if (random && texts.size() > 1)
        {
            std::size_t drawn;
            do
                drawn = static_cast<std::size_t>(Random15::next()) % texts.size();
            while (drawn == next);
            next = drawn;
            return texts[drawn];
        }
        const std::string& text = texts[next];
        next = (next + 1) % texts.size();
        return text;
    }
};
using BareTable = std::unordered_map<std::string, Variants>;

std::string withLineBreaks(const char* text)
{
    std::string result(text);
    // The search is for a backslash followed by the letter n, two characters that become one line
    // break.
    for (std::size_t at = result.find("\\n"); at != std::string::npos; at = result.find("\\n", at + 1))
        result.replace(at, 2, 1, '\n');
    return result;
}

std::vector<std::string> numbered(const TiXmlElement& element, const char* prefix)
{
    std::vector<std::string> texts;
    for (int number = 1;; ++number)
    {
        const char* text = element.Attribute((prefix + std::to_string(number)).c_str());
        // The first missing number ends the list: with numbers 1, 2 and 4 present, only two texts
        // are taken.
        if (!text)
            return texts;
        texts.push_back(withLineBreaks(text));
    }
}

void readElements(const TiXmlElement& parent, const std::string& prefix, BareTable& table)
{
    for (const TiXmlElement* element = parent.FirstChildElement(); element; element = element->NextSiblingElement())
    {
        // Ids are paths below the root, whose own name is left out: title inside main inside menu
        // becomes "menu/main/title".
        const std::string id = prefix + element->ValueStr();
        Variants variants;
        if (element->Attribute("random_text1"))
        {
            variants.texts = numbered(*element, "random_text");
            variants.random = true;
        }
        else if (element->Attribute("cyclic_text1"))
            variants.texts = numbered(*element, "cyclic_text");
        else if (const char* text = element->Attribute("text"))
            variants.texts.push_back(withLineBreaks(text));
        // An element without text gets no entry, but its children are still read. For a repeated
        // id the first entry stays.
        if (!variants.texts.empty())
            table.emplace(id, std::move(variants));
        readElements(*element, id + "/", table);
    }
}

BareTable readBareTable()
{
    PHYSFS_File* file = PHYSFS_openRead("strings.xml");
    std::string bytes(static_cast<std::size_t>(PHYSFS_fileLength(file)), '\0');
    PHYSFS_readBytes(file, bytes.data(), bytes.size());
    PHYSFS_close(file);
    TiXmlDocument document;
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    BareTable table;
    readElements(*document.RootElement(), "", table);
    return table;
}

std::wstring expandBare(std::string text, BareTable& table)
{
    // The search resumes where the replacement begins, so references inside inserted text are
    // expanded as well. In "$(menu/main/music)$: on" open is 0 and close is 17, so the id has 15
    // characters and 19 are replaced. An unknown id leaves nothing in its place.
    for (std::size_t open = text.find("$("); open != std::string::npos; open = text.find("$(", open))
    {
        const std::size_t close = text.find(")$", open + 2);
        if (close == std::string::npos)
            break;
        const auto found = table.find(text.substr(open + 2, close - open - 2));
        text.replace(open, close + 2 - open, found == table.end() ? std::string() : found->second.get());
    }
    static std::vector<PHYSFS_uint32> wide;
    // UTF-8 never has fewer bytes than code points, so the byte count plus one has room for the
    // text and its terminator. The buffer is kept between calls and only grows.
    if (wide.size() < text.size() + 1)
        wide.resize(text.size() + 1);
    PHYSFS_utf8ToUcs4(text.c_str(), wide.data(), wide.size() * sizeof(PHYSFS_uint32));
    // Requires a 32-bit wchar_t, as on Linux; the copy ends at the terminating zero.
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()));
}

void BM_Bare_StringTable(benchmark::State& state)
{
    setUp();
    for (auto _ : state)
    {
        BareTable table = readBareTable();
        for (const std::string& text : layoutTexts())
            benchmark::DoNotOptimize(expandBare(text, table));
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_Bare_StringTable)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"string_table", "BM_Engine_StringTable", "BM_Bare_StringTable"}},
                                         9);
}
