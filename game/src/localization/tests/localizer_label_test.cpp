// The localizer installed for layouts, over the sample "strings.xml".
#include "game/src/localization/localizer_string_base.h"
#include "game/src/localization/string_base.h"

#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/tests/label_test_world.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/logger/logger.h"

#include <gtest/gtest.h>

namespace
{
// Registered during static initialisation, which puts the environment in place before the tests
// run; GoogleTest takes ownership of it.
const auto* const world = ::testing::AddGlobalTestEnvironment(new LabelWorld);

TEST_F(LabelTest, LabelsShowTheTextsTheirKeysReferTo)
{
    // The table has to exist before the screen is loaded: without it the references would stay in
    // the texts unexpanded.
    StringBase::initialize();
    // Reading the sample table logs nothing at all, not even a warning about a duplicate id.
    EXPECT_EQ(LogCapture::instance().lines(), std::vector<std::string>());
    const Gui::LocalizerPtr previous = Gui::GuiManager::getDefaultLocalizer();
    Gui::GuiManager::setDefaultLocalizer(new LocalizerStringBase);
    const auto manager = loadScreen(R"(
        <label id="title"><text font="/engine/fonts/system">$(menu/main/title)$</text></label>
        <label id="hint"><text font="/engine/fonts/system">Hint: $(hints/wrong_item)$</text></label>
        <label id="plain"><text font="/engine/fonts/system">Plain words</text></label>)");
    // The default localizer is shared by the whole process, so the earlier one is put back as soon
    // as the screen is loaded.
    Gui::GuiManager::setDefaultLocalizer(previous);

    manager->update(0.0f);
    EXPECT_EQ(find<Gui::Label>(*manager, "title").getTextNode().getText(), L"Main menu");
    // The label asked when its key was read and again at the refresh: the cyclic hint moved on.
    EXPECT_EQ(find<Gui::Label>(*manager, "hint").getTextNode().getText(), L"Hint: Maybe something else will do.");
    // A text without a reference is only converted to wide characters and does not touch the
    // table.
    EXPECT_EQ(find<Gui::Label>(*manager, "plain").getTextNode().getText(), L"Plain words");
    EXPECT_EQ(errors(), std::vector<std::string>());
    StringBase::shutdown();
}
}
