/*
 * Checks the scan that finds the resources a script names by reading its text. The fixture writes
 * a prelude and calls initDependencyParser(), which sets up the table of known functions; parse()
 * then scans a source as if it were /scripts/room/main.lua and returns the pack's contents as
 * plain lists. Includes and cutscenes lead the scan on to further files in the virtual folder.
 * What the scan objects to goes to the log, so the tests compare both the lists found and the
 * complaints made.
 */
#include "game/src/gamecore/script_dependency_parser.h"
#include "game/src/gamecore/tests/test_script_context.h"
#include "game/src/helpers/resource_pack.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using Gamecore::ScriptContext;
using GamecoreTest::TestScriptContext;
using Names = std::vector<std::string>;

namespace
{
// Comparison is sensitive to order, so the lists also pin the order in which resources are found.
// The empty initialisers let a case name just the lists it expects; the others must then be empty.
struct Lists
{
    Names textures{}, sounds{}, animationSets{}, sections{}, locations{};
    bool operator==(const Lists&) const = default;
};

Lists listsOf(const Helpers::ResourcePack& pack)
{
    return {pack.getTextures(), pack.getSounds(), pack.getAnimationSets(), pack.getSections(), pack.getLocations()};
}

// gtest finds this through the namespace of its argument, so it has to stay in the same one as
// Lists.
void PrintTo(const Lists& lists, std::ostream* out)
{
    const auto print = [&](const char* name, const Names& names) {
        *out << name << " {";
        for (const std::string& n : names)
            *out << " " << n;
        *out << " } ";
    };
    print("textures", lists.textures);
    print("sounds", lists.sounds);
    print("animsets", lists.animationSets);
    print("sections", lists.sections);
    print("locations", lists.locations);
}

// Turns soundOf(this) into the sound of the object being scanned, as the
// game's context does with object variables.
class ObjectAwareContext : public TestScriptContext
{
public:
    // With an object, soundOf(this) in /scripts/room/main.lua becomes "sfx/main.lua". The quotes
    // belong to the result, as the scan takes resource names only from quoted arguments. Without
    // an object the text stays as it is and the scan reports it.
    void preprocessDependentArg(std::string& argument, const std::string& scriptPath,
                                const Gamecore::Sections::ExploreObject* contextObject) override
    {
        if (contextObject && argument == "soundOf(this)")
            argument = "\"sfx/" + scriptPath.substr(scriptPath.rfind('/') + 1) + "\"";
    }
};

constexpr unsigned allTypes = 511;
// Relative picture and script names resolve against this path's folder: "pic.png" becomes
// /scripts/room/pic.png.
const std::string scriptPath = "/scripts/room/main.lua";

class ScriptDependencyParserTest : public ::testing::Test
{
protected:
    ScriptDependencyParserTest()
    {
        folder_.write(ScriptContext::preludePath, "function greet() return 'hello' end\n");
        context_.initDependencyParser();
    }

    // Each call fills a new pack, so the results of separate scans do not add up. The source is
    // scanned as given, without the prelude's include line in front.
    Lists parse(const std::string& source, unsigned mask = allTypes,
                const Gamecore::Sections::ExploreObject* object = nullptr)
    {
        Helpers::ResourcePack pack;
        context_.parseScriptForDependencies(source, scriptPath, object, pack, mask);
        return listsOf(pack);
    }

    // Failed checks, errors and warnings.
    std::vector<std::string> complaints() const
    {
        // Grouped by level, not by time: failed checks come first, then errors, then warnings. An
        // expected list with several entries must follow that order.
        std::vector<std::string> lines;
        for (int level : {LogLevel::Alert, LogLevel::Error, LogLevel::Warning})
            for (const std::string& line : log_.messagesAtLevel(level))
                lines.push_back(line);
        return lines;
    }

    // Each expected text is a part of one complaint, in order.
    void expectComplaints(const Names& expected, const std::string& caseName) const
    {
        const Names lines = complaints();
        // A wrong count returns from this helper before the loop can index past the end of the
        // expected list, but the calling test goes on with its next case.
        ASSERT_EQ(lines.size(), expected.size()) << caseName << "\n" << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << caseName << ": " << lines[i];
    }

    RsTest::VirtualFolder folder_;
    LogCapture log_;
    ObjectAwareContext context_;
};

// include leads the table, and a scan follows includes before it files pictures; expected lists
// below rely on that order. Strictly rising indices also rule out an argument listed twice.
TEST_F(ScriptDependencyParserTest, SetUpAddsIncludeFirstAndSortsArguments)
{
    const std::vector<ScriptContext::DependentFunction>& functions = context_.getDependentFunctions();
    ASSERT_EQ(functions.size(), 10u);
    EXPECT_EQ(functions[0].name, "include");
    ASSERT_EQ(functions[0].args.size(), 1u);
    EXPECT_EQ(functions[0].args[0].index, 0);
    EXPECT_EQ(functions[0].args[0].type, ScriptContext::DT_Script);
    for (const ScriptContext::DependentFunction& function : functions)
        for (std::size_t i = 1; i < function.args.size(); ++i)
            EXPECT_LT(function.args[i - 1].index, function.args[i].index) << function.name;
    EXPECT_EQ(complaints(), Names{});

    // Comes last because repeating the set-up fails a check, which the empty list of complaints
    // above would not allow.
    context_.initDependencyParser();
    EXPECT_TRUE(log_.hasFailedCheck("dependentFuncs_.empty()"));
}

TEST_F(ScriptDependencyParserTest, CallsFileTheResourcesTheirQuotedArgumentsName)
{
    folder_.write("/scripts/room/note.lua", "playSfx(\"sfx/paper\")\n");
    folder_.write("/scripts/room/fx/glow.psysl", R"(<constructor><texture src="fx/glow.png"/></constructor>)");
    // The set names its layout relative to its own folder, so glow.psysl is read from
    // /scripts/room/fx/.
    folder_.write("/scripts/room/fx/puff.pset",
                  R"(<particle_set><particle src="glow.psysl" run_time="1"/></particle_set>)");
    struct Case
    {
        const char* source;
        Lists lists;
        Names complaints{}; // each a part of one logged line, in order
        unsigned mask = allTypes;
    };
    // Pictures resolve against the script's folder and sounds against the root; the location
    // 'cellar' becomes /locations/cellar.loc, and a section name stays as written. Commas inside
    // quotes or nested parentheses do not split arguments, so in playTopmostAnimset(f(1, 2), 'a',
    // "anims/walk.animset", "ignored") the animset is argument 2, counted from 0. this and nil are
    // skipped silently, while another unquoted name is reported. An empty argument is a syntax
    // error that also keeps the later showPicture("a.png") from being filed. A parenthesis left
    // open at the end of the text is accepted.
    const Case cases[] = {
        {R"(showPicture("pic.png"))", {.textures = {"/scripts/room/pic.png"}}},
        {"showPicture (\n  \"/abs//pic.png\"\t)", {.textures = {"/abs/pic.png"}}},
        {R"(showPicture("../hall/a.png") showPicture("b.png"))",
         {.textures = {"/scripts/hall/a.png", "/scripts/room/b.png"}}},
        {R"(showPicture("x, (y).png", 1))", {.textures = {"/scripts/room/x, (y).png"}}},
        {R"(playSfx("sfx/door"))", {.sounds = {"/sfx/door"}}},
        {R"(playTopmostAnimset(f(1, 2), 'a', "anims/walk.animset", "ignored"))",
         {.animationSets = {"/scripts/room/anims/walk.animset"}}},
        {R"(playParticleFx(node, "fx/glow.psysl"))", {.textures = {"fx/glow.png"}}},
        // Names are found as plain substrings: playParticleFx reads this call too
        // and hands the set to the pack as a layout, which the pack refuses.
        {R"(playParticleFxSet(node, "fx/puff.pset"))",
         {.textures = {"fx/glow.png", "fx/glow.png"}},
         {"ends_with(path, \".psysl\")"}},
        {R"(gotoSection("hall") gotoLocation("cellar"))",
         {.sections = {"hall"}, .locations = {"/locations/cellar.loc"}}},
        {R"(messageBoxPicture("title", "note.lua", "note.png"))",
         {.textures = {"/scripts/room/note.png"}, .sounds = {"/sfx/paper"}}},
        // Only the requested types; a function asking for none is not even read.
        {R"(showPicture(name) showPicture("a.png") playSfx("s"))", {.sounds = {"/s"}}, {}, ScriptContext::DT_Sound},
        // Comments, also around calls; quotes do not protect "--".
        {"-- showPicture(\"a.png\")\n--[[ showPicture(\"b.png\")\n]] showPicture(\"c.png\")",
         {.textures = {"/scripts/room/c.png"}}},
        {"print(\"--\") showPicture(\"a.png\")\nshowPicture(\"b.png\")", {.textures = {"/scripts/room/b.png"}}},
        {"showPicture(\"a.png\") --[[ showPicture(\"b.png\")",
         {.textures = {"/scripts/room/a.png"}},
         {"unexpected end of file: block comment was not closed!"}},
        // Arguments that name nothing.
        {"showPicture(this) showPicture(nil)", {}},
        {"showPicture(name)", {}, {"could not parse argument #0 for function call 'showPicture': name"}},
        {"showPicture('single.png')",
         {},
         {"could not parse argument #0 for function call 'showPicture': 'single.png'"}},
        {"showPicture(\"a\" .. suffix)", {}, {"argValue.back() == '\"'"}},
        {"showPicture()\nshowPicture(\"a.png\")",
         {},
         {"syntax error while parsing function call 'showPicture': empty argument #0"}},
        {"playTopmostAnimset(1, , \"a.animset\")",
         {},
         {"syntax error while parsing function call 'playTopmostAnimset': empty argument #1"}},
        {"showPicture(\"a.png\"", {.textures = {"/scripts/room/a.png"}}},
        {"showPicture", {}},
        // An unclosed quote at the very end of the script.
        {"showPicture(\"", {}, {"argValue.size() >= 2"}},
        {"include(\"", {}, {"argValue.size() >= 2"}},
        {"showPicture(\"open.png", {}, {"argValue.back() == '\"'"}},
    };
    for (const Case& c : cases)
    {
        log_.clear();
        EXPECT_EQ(parse(c.source, c.mask), c.lists) << c.source;
        expectComplaints(c.complaints, c.source);
    }
}

// The line carries the class of the scanning object, ObjectAwareContext, although that class does
// not define the scan itself. The path after it tells which script holds the bad argument.
TEST_F(ScriptDependencyParserTest, LinesNameTheContextClassAndTheScript)
{
    parse("showPicture(name)");
    EXPECT_TRUE(log_.contains("ObjectAwareContext::privateParseScriptForDependencies() - /scripts/room/main.lua : "
                              "could not parse argument #0"))
        << ::testing::PrintToString(log_.lines());
}

// common.lua is reached twice, from the source and from more.lua, and more.lua also includes the
// script being scanned; neither may add a second picture. The two includes inside comments must
// not be followed.
TEST_F(ScriptDependencyParserTest, IncludedScriptsAreScannedOncePerScan)
{
    folder_.write("/scripts/room/common.lua", "showPicture(\"common.png\")\n");
    folder_.write("/scripts/room/more.lua", "include(\"common.lua\") include(\"/scripts/room/main.lua\")\n");
    const char* source = "include(\"common.lua\")\ninclude(\"more.lua\")\n-- include(\"commented.lua\")\n"
                         "--[[ include(\"blocked.lua\") ]]\n";
    const Lists once{.textures = {"/scripts/room/common.png"}};
    EXPECT_EQ(parse(source), once);
    // The next scan starts afresh.
    EXPECT_EQ(parse(source), once);
    EXPECT_EQ(complaints(), Names{});
}

// However a scan comes back to a script (a cycle, a name without ".lua", a
// cutscene's reference with a function part), the file is scanned once; a
// chain of includes deeper than the bound stops with one error and the scan
// goes on.
TEST_F(ScriptDependencyParserTest, EachFileIsScannedOnceAndChainsAreBounded)
{
    struct File
    {
        std::string path;
        std::string text;
    };
    struct Case
    {
        const char* name;
        std::string main; // the scanned script, also on disk as scriptPath
        std::vector<File> files{};
        Lists lists{};
        Names complaints{};
    };
    // The src main.lua#/></x in the first case still names main.lua: the file part ends at the
    // hash, and the slash and bracket after it must not confuse the lookup. In the last case
    // common.lua is reached through x.lua and y.lua but filed once, and end/next.lua#onNext
    // resolves against the cutscene's folder to /cutscenes/end/next.lua.
    std::vector<Case> cases = {
        {"skip script naming the scanner with a function part",
         "include(\"lib/util.lua\") showPicture(\"main.png\") startCutscene(\"intro.xml\")\n",
         {{"/scripts/room/lib/util.lua", "showPicture(\"util.png\")\n"},
          {"/scripts/room/intro.xml", "<cutscene><skip_script src=\"main.lua#/></x\"/></cutscene>"}},
         {.textures = {"/scripts/room/lib/util.png", "/scripts/room/main.png"}}},
        {"cycle a -> b -> a",
         "include(\"b.lua\") showPicture(\"main.png\")\n",
         {{"/scripts/room/b.lua", "include(\"main.lua\") showPicture(\"b.png\")\n"}},
         {.textures = {"/scripts/room/b.png", "/scripts/room/main.png"}}},
        {"cycle closed by a name without .lua",
         "include(\"c.lua\") showPicture(\"main.png\")\n",
         {{"/scripts/room/c.lua", "include(\"main\") showPicture(\"c.png\")\n"}},
         {.textures = {"/scripts/room/c.png", "/scripts/room/main.png"}}},
        {"two ways to one script, and a cutscene's next script with a function part",
         "include(\"x.lua\") include(\"y.lua\") startCutscene(\"/cutscenes/outro.xml\")\n",
         {{"/scripts/room/x.lua", "include(\"common.lua\") showPicture(\"x.png\")\n"},
          {"/scripts/room/y.lua", "include(\"common.lua\") playSfx(\"sfx/y\")\n"},
          {"/scripts/room/common.lua", "showPicture(\"common.png\")\n"},
          {"/cutscenes/outro.xml", "<cutscene><next_script src=\"end/next.lua#onNext\"/></cutscene>"},
          {"/cutscenes/end/next.lua", "showPicture(\"next.png\") function onNext() end\n"}},
         {.textures = {"/scripts/room/common.png", "/scripts/room/x.png", "/cutscenes/end/next.png"},
          .sounds = {"/sfx/y"}}},
    };
    // main.lua includes chain/1.lua, which includes 2.lua and so on: the
    // script at the bound is refused. Includes are followed before the
    // pictures, so the deepest picture comes first.
    Case chain{"chain deeper than the bound", "include(\"chain/1.lua\") showPicture(\"main.png\")\n"};
    const unsigned depth = ScriptContext::maxScanDepth;
    // The files run one past the bound, so the refusal comes from the depth and not from a missing
    // file. The scanned script counts as the first level: with a bound of 3, main.lua, 1.lua and
    // 2.lua would be scanned and 3.lua refused.
    for (unsigned link = 1; link <= depth + 1; ++link)
    {
        const std::string name = std::to_string(link);
        const std::string next = std::to_string(link + 1);
        chain.files.push_back({"/scripts/room/chain/" + name + ".lua",
                               ("include(\"" + next + ".lua\") showPicture(\"").append(name).append(".png\")\n")});
        // Goes to the front because a script's include is followed before its own picture is
        // filed: a bound of 3 would give 2.png, 1.png, main.png.
        if (link < depth)
            chain.lists.textures.insert(chain.lists.textures.begin(), "/scripts/room/chain/" + name + ".png");
    }
    chain.lists.textures.push_back("/scripts/room/main.png");
    chain.complaints = {"'/scripts/room/chain/" + std::to_string(depth) + ".lua'"};
    cases.push_back(chain);

    for (const Case& c : cases)
    {
        // main.lua has to be on disk as well: a scan that came back to it without recognising it
        // would then file its picture a second time, and the lists would differ.
        folder_.write(scriptPath, c.main);
        for (const File& file : c.files)
            folder_.write(file.path, file.text);
        log_.clear();
        EXPECT_EQ(parse(c.main), c.lists) << c.name;
        expectComplaints(c.complaints, c.name);
    }
}

// A scan without locations is kept; each step changes one thing it read
// (or nothing) and the scan after it finds what the files now name.
TEST_F(ScriptDependencyParserTest, AKeptScanFollowsEveryFileItRead)
{
    constexpr unsigned kept = allTypes & ~ScriptContext::DT_Location;
    const std::string source = "include(\"common.lua\") startCutscene(\"/cutscenes/intro.xml\") "
                               "showPicture(\"main.png\")\n";
    folder_.write("/scripts/room/common.lua", "showPicture(\"a.png\")\n");
    folder_.write("/cutscenes/intro.xml", R"(<cutscene><next_script src="next.lua"/></cutscene>)");
    folder_.write("/cutscenes/next.lua", "playSfx(\"sfx/one\")\n");
    // Steps build on each other, because edited files keep their new text: b.png stays expected
    // until the source itself changes. The main source does not include the prelude, yet
    // /prelude.png turns up once the prelude names it, as it comes in with the included scripts.
    // The source that includes nothing therefore yields other.png alone.
    const struct
    {
        const char* name;
        const char* path; // written before the scan, unless null
        const char* text;
        std::string source;
        Lists lists;
    } steps[] = {
        {"first scan",
         nullptr,
         nullptr,
         source,
         {.textures = {"/scripts/room/a.png", "/scripts/room/main.png"}, .sounds = {"/sfx/one"}}},
        {"nothing changed",
         nullptr,
         nullptr,
         source,
         {.textures = {"/scripts/room/a.png", "/scripts/room/main.png"}, .sounds = {"/sfx/one"}}},
        {"included script edited",
         "/scripts/room/common.lua",
         "showPicture(\"b.png\")\n",
         source,
         {.textures = {"/scripts/room/b.png", "/scripts/room/main.png"}, .sounds = {"/sfx/one"}}},
        {"cutscene's script edited",
         "/cutscenes/next.lua",
         "playSfx(\"sfx/two\")\n",
         source,
         {.textures = {"/scripts/room/b.png", "/scripts/room/main.png"}, .sounds = {"/sfx/two"}}},
        {"cutscene edited",
         "/cutscenes/intro.xml",
         "<cutscene/>",
         source,
         {.textures = {"/scripts/room/b.png", "/scripts/room/main.png"}}},
        {"prelude edited",
         ScriptContext::preludePath,
         "showPicture(\"/prelude.png\")\n",
         source,
         {.textures = {"/prelude.png", "/scripts/room/b.png", "/scripts/room/main.png"}}},
        {"source edited", nullptr, nullptr, "showPicture(\"other.png\")\n", {.textures = {"/scripts/room/other.png"}}},
        {"a missing script written",
         "/scripts/room/late.lua",
         "showPicture(\"late.png\")\n",
         "include(\"late.lua\")\n",
         {.textures = {"/prelude.png", "/scripts/room/late.png"}}},
    };
    for (const auto& step : steps)
    {
        if (step.path)
            folder_.write(step.path, step.text);
        Lists lists = parse(step.source, kept);
        // Order is left out of this comparison, so the names in the steps have to be written in
        // sorted order.
        for (Names* names : {&lists.textures, &lists.sounds})
            std::sort(names->begin(), names->end());
        EXPECT_EQ(lists, step.lists) << step.name;
    }
}

// Of two next_script entries the first counts; ignored.lua exists, so following it would add
// ignored.png. The skip script is found although another attribute stands before src. It starts
// the same cutscene again, and the scan must end there and not loop. next.lua resolves against the
// cutscene's folder, and frame.png against that of next.lua.
TEST_F(ScriptDependencyParserTest, CutscenesLeadToTheirFirstNextAndSkipScripts)
{
    folder_.write("/cutscenes/intro.xml", R"(<cutscene>
        <next_script src="next.lua"/>
        <next_script src="ignored.lua"/>
        <skip_script   id="s" src="/scripts/skip.lua"/>
    </cutscene>)");
    folder_.write("/cutscenes/next.lua", "showPicture(\"frame.png\")\n");
    folder_.write("/cutscenes/ignored.lua", "showPicture(\"ignored.png\")\n");
    folder_.write("/scripts/skip.lua", "playSfx(\"sfx/skip\") startCutscene(\"/cutscenes/intro.xml\")\n");

    EXPECT_EQ(parse("startCutscene(\"/cutscenes/intro.xml\")"),
              (Lists{.textures = {"/cutscenes/frame.png"}, .sounds = {"/sfx/skip"}}));
    EXPECT_EQ(complaints(), Names{});

    parse("startCutscene(\"/cutscenes/missing.xml\")");
    EXPECT_TRUE(log_.contains("File '/cutscenes/missing.xml' doesn't exist"));
}

TEST_F(ScriptDependencyParserTest, TheScanHandsTheObjectToThePreprocessing)
{
    char objectStandIn = 0;
    // The address only marks that an object is present; the override tests it for null and does
    // not read through it.
    const auto* object = reinterpret_cast<const Gamecore::Sections::ExploreObject*>(&objectStandIn);
    EXPECT_EQ(parse("playSfx(soundOf(this))", allTypes, object), (Lists{.sounds = {"/sfx/main.lua"}}));
    EXPECT_EQ(complaints(), Names{});

    // Included scripts are scanned without the object.
    folder_.write("/scripts/room/helper.lua", "playSfx(soundOf(this))\n");
    // The null object leaves soundOf(this) unchanged in helper.lua, and as it is not quoted the
    // scan reports it and files no sound.
    parse("include(\"helper.lua\")", allTypes, object);
    EXPECT_TRUE(log_.contains("could not parse argument #0 for function call 'playSfx': soundOf(this)"));
}

// A line comment goes but its line break stays, with the carriage return if there is one. A block
// comment goes together with the breaks inside it, leaving the spaces on both sides. Three dashes
// before the brackets make a line comment, so 'c ]] d' on the next line survives. Inside a block
// '--' means nothing, and the next ']]' still closes it. Two dashes with a space between them are
// ordinary text.
TEST(ScriptCommentsTest, LineAndBlockCommentsAreDropped)
{
    struct Case
    {
        const char* source;
        const char* stripped;
    };
    const Case cases[] = {
        {"a -- b\nc", "a \nc"},
        {"a -- b\r\nc", "a \r\nc"},
        {"a --[[ b\n c ]] d", "a  d"},
        {"a ---[[ b\nc ]] d", "a \nc ]] d"},
        {"a --[[ x ]]--[[ y ]] b", "a  b"},
        {"a --[[ x -- ]] b", "a  b"},
        {"a --", "a "},
        {"--[[]]a", "a"},
        {"a - - b", "a - - b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gamecore::ScriptDependencyParser::stripComments(c.source), c.stripped) << c.source;
}
}
