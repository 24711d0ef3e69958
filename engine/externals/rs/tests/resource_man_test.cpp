/*
 * Checks ResourceMan, a cache from normalised names to shared objects, through a small FontMan
 * whose resources are just a text. A test writes files into a virtual folder, asks the manager for
 * names, and compares the returned pointers and texts, the number of reads and the captured log.
 * Equal pointers show that the cache was used, while the text tells which file or fallback an
 * object came from. The manager lives in a singleton that the fixture starts after GlobalConfig
 * and shuts down before it.
 */
#include "engine/externals/rs/tests/rs_test_support.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include "engine/externals/rs/typed/resource_man.h"

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/physfs_ext/tests/allocation_ceiling.h"
#include "engine/internals/physfs_ext/tests/lying_zip.h"

#include <boost/intrusive_ptr.hpp>

#include <physfs.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace RsTest;

struct Font : public IntrusivePtrBase
{
    explicit Font(std::string text) : text(std::move(text)) {}
    std::string text;
};

using FontPtr = boost::intrusive_ptr<Font>;

// Fonts read from ".fnt" files (the text "bad" does not read), or named
// after an existing ".ttf" file.
class FontMan : public ResourceMan<Font, FontMan>
{
    // Gives the base template access to the private constructor below.
    friend class ResourceMan<Font, FontMan>;

    FontMan()
    {
        // This loader gets the file's bytes together with their size, so the text is built from
        // both and needs no terminating zero. Returning null reports a failed read. The count goes
        // up before the text is judged, so failed reads are counted too.
        addLoader("fnt", [this](const std::string&, const char* data, std::size_t size) -> FontPtr {
            ++reads;
            const std::string text(data, size);
            return text == "bad" ? nullptr : new Font(text);
        });
        // With no memory loader given, the second callback gets the path instead of the bytes. It
        // only asks whether the file exists, so an empty ".ttf" file is enough for a test, and it
        // leaves reads alone.
        addLoader("ttf", nullptr, [](const std::string&, const std::string& path) -> FontPtr {
            return PHYSFS_exists(path.c_str()) ? new Font("file " + path) : nullptr;
        });
        setDefaultResource(new Font("default"));
    }

public:
    // Calls of the "fnt" loader, including those that returned null.
    int reads = 0;
};

namespace
{
class ResourceManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalConfig::initialize(false, true);
        LogCapture::instance().clear();
        FontMan::initialize();
    }

    void TearDown() override
    {
        FontMan::shutdown();
        GlobalConfig::shutdown();
    }

    static FontMan& fonts() { return *FontMan::instance(); }

    // A member of the fixture, so the files are still there when TearDown() shuts the manager
    // down.
    VirtualFolder files_;
};
}

TEST_F(ResourceManTest, LoadsOnceUnderTheNormalisedName)
{
    files_.write("/fonts/main.fnt", "main");
    // Becomes "/fonts/main". The extension is dropped and does not choose the loader: ".xml" is
    // asked for, but the ".fnt" file is read.
    const FontPtr main = fonts().loadResource("Fonts\\Main.xml");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->text, "main");
    EXPECT_EQ(fonts().loadResource("/fonts/main"), main);
    EXPECT_EQ(fonts().getResource("/fonts/main"), main);
    EXPECT_EQ(fonts().reads, 1);
}

TEST_F(ResourceManTest, LoaderEntriesAreTriedInRegistrationOrder)
{
    files_.write("/fonts/both.fnt", "from fnt");
    files_.write("/fonts/both.ttf", "");
    files_.write("/fonts/face.ttf", "");
    // Both files exist for this name, and "fnt" wins because it was added first. The next name has
    // no ".fnt" file and falls through to the "ttf" entry.
    EXPECT_EQ(fonts().loadResource("/fonts/both")->text, "from fnt");
    EXPECT_EQ(fonts().loadResource("/fonts/face")->text, "file /fonts/face.ttf");
}

TEST_F(ResourceManTest, AliasFilesAreFollowedOneLevel)
{
    struct Case
    {
        const char* name;
        const char* requested;
        const char* text;
        // Names that must give the very object returned for the requested name.
        std::vector<const char*> registered;
        // Names that must not be in the cache afterwards.
        std::vector<const char*> unregistered;
    };
    const Case cases[] = {
        {"an alias loads its target under both names", "/fonts/title", "main", {"/fonts/title", "/fonts/main"}, {}},
        {"a relative target is found from the alias's folder",
         "/fonts/sub/caption",
         "main",
         {"/fonts/sub/caption", "/fonts/main"},
         {}},
        {"a chain stops after one level",
         "/fonts/first",
         "second",
         {"/fonts/first", "/fonts/second"},
         {"/fonts/third"}},
        {"a target that fails falls back to the alias's own name",
         "/fonts/fallback",
         "own",
         {"/fonts/fallback"},
         {"/fonts/nowhere"}},
    };
    files_.write("/fonts/main.fnt", "main");
    // The line end must be cut off, or the target would not match "/fonts/main".
    files_.write("/fonts/title.alias", "main\r\n");
    // Taken from "/fonts/sub", this gives "/fonts/main" once the parent step, the capital letter
    // and the extension are resolved.
    files_.write("/fonts/sub/caption.alias", "../Main.fnt");
    files_.write("/fonts/first.alias", "second");
    // "/fonts/second" has both an alias and a font file. Reached through "/fonts/first", its alias
    // is ignored and its own ".fnt" file is read, so "third" stays out of the cache.
    files_.write("/fonts/second.alias", "third");
    files_.write("/fonts/second.fnt", "second");
    files_.write("/fonts/third.fnt", "third");
    files_.write("/fonts/fallback.alias", "nowhere");
    files_.write("/fonts/fallback.fnt", "own");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Restarting empties the cache. The first two cases share the target "/fonts/main", and an
        // alias whose target is loaded already does not get registered, so the second case would
        // fail without this.
        FontMan::shutdown();
        FontMan::initialize();
        const FontPtr font = fonts().loadResource(test.requested);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->text, test.text);
        for (const char* name : test.registered)
            EXPECT_EQ(fonts().getResource(name), font) << name;
        for (const char* name : test.unregistered)
            EXPECT_FALSE(fonts().getResource(name)) << name;
    }
}

TEST_F(ResourceManTest, AnAliasOfALoadedTargetReturnsItWithoutRegisteringItself)
{
    files_.write("/fonts/main.fnt", "main");
    files_.write("/fonts/title.alias", "main");
    const FontPtr main = fonts().loadResource("/fonts/main");
    EXPECT_EQ(fonts().loadResource("/fonts/title"), main);
    // Code that looks up an alias with getResource() can't count on finding it, even after
    // loadResource() returned an object for it.
    EXPECT_FALSE(fonts().getResource("/fonts/title"));
    EXPECT_EQ(fonts().reads, 1);
}

TEST_F(ResourceManTest, AFailedNameIsTriedAgainEveryTime)
{
    files_.write("/fonts/bad.fnt", "bad");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The caller gets the default, but it is not stored under the name, so the second attempt
        // searches again instead of finding an entry.
        EXPECT_EQ(fonts().loadResource("/fonts/missing"), fonts().getDefaultResource());
        EXPECT_EQ(fonts().loadResource("/fonts/bad"), fonts().getDefaultResource());
    }
    // One read of "bad.fnt" per attempt; "missing" has no file and does not reach a loader.
    EXPECT_EQ(fonts().reads, 2);
    EXPECT_FALSE(fonts().getResource("/fonts/missing"));
    const std::string missing = "FontMan: resource \"/fonts/missing\" load failed. Replacing with default";
    const std::string bad = "FontMan: resource \"/fonts/bad\" load failed. Replacing with default";
    // Each attempt gives three messages: one for the missing file, then two for the bad one, where
    // the loader's failure comes before the fallback to the default.
    EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Critical),
              (std::vector<std::string>{missing, "loadMemFunc_ failed!", bad, missing, "loadMemFunc_ failed!", bad}));
}

TEST_F(ResourceManTest, SettingATakenNameIsReportedAndReplacesIt)
{
    const FontPtr first(new Font("first"));
    const FontPtr second(new Font("second"));
    fonts().setResource("/fonts/x", first);
    EXPECT_FALSE(LogCapture::instance().contains("debug check"));
    // The check only reports; the new object is stored all the same.
    fonts().setResource("/fonts/x", second);
    EXPECT_TRUE(LogCapture::instance().contains("debug check (resources_.find(name) == resources_.end()) failed"));
    EXPECT_EQ(fonts().getResource("/fonts/x"), second);
}

TEST_F(ResourceManTest, AChangedFileUpdatesTheObjectHoldersAlreadyHave)
{
    files_.write("/fonts/main.fnt", "old");
    const FontPtr held = fonts().loadResource("/fonts/main");

    files_.write("/fonts/main.fnt", "new");
    // Takes the file's name with its extension. The reload writes into the Font already cached, so
    // the pointer stays the same and holders see the new text without asking again.
    fonts().resourceChanged("/fonts/main.fnt");
    EXPECT_EQ(fonts().getResource("/fonts/main"), held);
    EXPECT_EQ(held->text, "new");

    files_.write("/fonts/main.fnt", "bad");
    fonts().resourceChanged("/fonts/main.fnt");
    // A failed reload copies the default's content into the held object. Were the default object
    // itself stored instead, the later good reload would write "fixed" into it and so change it
    // for every user.
    EXPECT_EQ(held->text, "default");
    EXPECT_EQ(fonts().getDefaultResource()->text, "default");
    EXPECT_TRUE(
        LogCapture::instance().contains("FontMan: resource \"/fonts/main\" reload failed. Replacing with default"));

    files_.write("/fonts/main.fnt", "fixed");
    fonts().resourceChanged("/fonts/main.fnt");
    EXPECT_EQ(held->text, "fixed");
    EXPECT_EQ(fonts().getDefaultResource()->text, "default");
}

TEST_F(ResourceManTest, AFailedReloadOfANameNeverLoadedStoresTheDefault)
{
    fonts().resourceChanged("/fonts/unknown.fnt");
    // There is no earlier object to write into here, so the name gets the default object itself.
    EXPECT_EQ(fonts().getResource("/fonts/unknown"), fonts().getDefaultResource());
    EXPECT_TRUE(
        LogCapture::instance().contains("FontMan: resource \"/fonts/unknown\" reload failed. Replacing with default"));

    // The default itself is left as it is when the name reads later.
    files_.write("/fonts/unknown.fnt", "found");
    fonts().resourceChanged("/fonts/unknown.fnt");
    EXPECT_EQ(fonts().getResource("/fonts/unknown")->text, "found");
    EXPECT_EQ(fonts().getDefaultResource()->text, "default");
}

// A lying entry would have the whole claim allocated and zeroed up front.
TEST_F(ResourceManTest, AnArchiveEntryClaimingHundredsOfMegabytesIsAReadError)
{
    // 200 * 1048576 = 209715200 bytes, the size that appears in the expected message; the entry
    // really holds the five bytes of "small".
    constexpr std::uint32_t claimed = 200u << 20;
    files_.mountArchive("/resources.pak", lyingZip("fonts/huge.fnt", "small", claimed));
    const AllocationCeiling ceiling(64u << 20);
    EXPECT_EQ(fonts().loadResource("/fonts/huge"), fonts().getDefaultResource());
    // At most 8388608 bytes in one request, a twenty-fifth of the claim, so the buffer has to
    // follow what is really read.
    EXPECT_LE(ceiling.largestRequest(), 8u << 20);
    // The short data is rejected before any loader sees it.
    EXPECT_EQ(fonts().reads, 0);
    EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Critical),
              (std::vector<std::string>{"file read error! bytesRead == 5 of 209715200",
                                        "FontMan: resource \"/fonts/huge\" load failed. Replacing with default"}));
}
