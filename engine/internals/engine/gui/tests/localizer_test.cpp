/*
 * Checks how a GuiManager turns text keys into wide strings and how a GuiUpdateListener keeps
 * track of layout files. The default localizer is static state shared by all managers, so the test
 * that replaces it has to restore it. The file-based test rewrites an included file and reports
 * the change to the manager's current listener, once with a valid and once with a broken layout.
 */
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/gui/gui_update_listener.h"
#include "engine/internals/engine/gui/localizer.h"

#include <gtest/gtest.h>

using namespace GuiTest;
using Gui::GuiManager;

namespace
{
// Leaves the letters as they are and only adds brackets, which makes its results easy to tell from
// the default's.
class UpperLocalizer : public Gui::Localizer
{
public:
    std::wstring localize(const std::string& key) override
    {
        // Widens byte by byte without decoding, which suits plain ASCII keys only.
        return L"[" + std::wstring(key.begin(), key.end()) + L"]";
    }
};

TEST(LocalizerTest, DefaultLocalizerDecodesTheKey)
{
    Gui::LocalizerDefault localizer;
    // The bytes C3 A9 are the UTF-8 form of U+00E9, so five bytes must become four characters.
    EXPECT_EQ(localizer.localize("caf\xc3\xa9"), L"caf\u00e9");
    EXPECT_EQ(localizer.localize(""), L"");
}

TEST(LocalizerTest, ManagersKeepTheDefaultOfTheirConstruction)
{
    // Kept so that the last line can put it back; otherwise later tests would get bracketed texts.
    const Gui::LocalizerPtr original = GuiManager::getDefaultLocalizer();
    GuiManager before("before");
    GuiManager::setDefaultLocalizer(new UpperLocalizer);
    GuiManager after("after");
    EXPECT_EQ(before.getLocalizer().localize("key"), L"key");
    EXPECT_EQ(after.getLocalizer().localize("key"), L"[key]");
    GuiManager::setDefaultLocalizer(original);
}

TEST(GuiUpdateListenerTest, FilesAreListedOnceInOrder)
{
    GuiManager manager("listener");
    Gui::GuiUpdateListener listener(manager);
    // Repeated names are dropped and keep the position of their first addition.
    for (const char* file : {"/a.gui", "/b.tgui", "/a.gui", "/c.gui", "/b.tgui"})
        listener.addFile(file);
    EXPECT_EQ(listener.getFiles(), (std::vector<std::string>{"/a.gui", "/b.tgui", "/c.gui"}));
}

class GuiUpdateListenerFileTest : public LayoutTest
{
};

TEST_F(GuiUpdateListenerFileTest, ChangedIncludedFileReloadsAndIsWatchedAgain)
{
    write("inc/part.gui", R"(<gui><box id="first"/></gui>)");
    write("screen.gui", R"(<gui><include src="inc/part.gui"/></gui>)");
    const std::unique_ptr<GuiManager> manager = load("/screen.gui");
    write("inc/part.gui", R"(<gui><box id="second"/><box id="third"/></gui>)");
    // The listener is fetched from the manager each time, because a reload may have replaced the
    // one used before.
    manager->getUpdateListener()->resourceChanged("/inc/part.gui");
    EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(manager->getUpdateListener()->getFiles(), (std::vector<std::string>{"/screen.gui", "/inc/part.gui"}));

    // Broken past the layout file: the new listener still holds the files read before the failure.
    write("inc/part.gui", R"(<gui><box id="fourth"/><box><scale/></box></gui>)");
    manager->getUpdateListener()->resourceChanged("/inc/part.gui");
    // Not even "fourth" remains, although it stands complete before the failing box in the
    // included file.
    EXPECT_EQ(childIds(manager->getRootWidget()), std::vector<std::string>{});
    EXPECT_EQ(LogCapture::instance().count(
                  "GuiUpdateListener: reload failed (Gui::ExceptionXml_RequiredAttributeMissing caught)"),
              1u);
    // The broken file must stay watched, or correcting it would not trigger another reload.
    EXPECT_TRUE(manager->getUpdateListener()->isWatching("/inc/part.gui"));
}
} // namespace
