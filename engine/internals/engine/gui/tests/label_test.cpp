// Labels, extended labels and groups read from layouts: colours, alignment
// words, templates, localisation keys, measuring and character fades.
#include "engine/internals/engine/gui/group.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/label_ex.h"
#include "engine/internals/engine/gui/renderable_widget_core_text.h"
#include "engine/internals/engine/gui/tests/label_test_world.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text_ex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using Gui::Label;
using Gui::LabelEx;

namespace
{
// Initialised before the tests run, which is when environments have to be registered. GoogleTest
// owns and deletes the object; the variable only gives the call a place at namespace scope.
const auto* const world = ::testing::AddGlobalTestEnvironment(new LabelWorld);

// Answers from a table and counts the questions per key.
class TableLocalizer : public Gui::Localizer
{
public:
    std::wstring localize(const std::string& key) override
    {
        // Counted before the lookup, so questions for unknown keys count too; those are answered
        // with "?".
        ++asked[key];
        const auto it = texts.find(key);
        return it == texts.end() ? L"?" : it->second;
    }

    std::map<std::string, std::wstring> texts;
    // Reading a key that was never asked through the index operator adds it with 0, so tests can
    // compare it directly.
    std::map<std::string, int> asked;
};

// One label: the XML placed inside its element and the values expected after loading.
struct LoadCase
{
    const char* children;
    std::uint32_t colour;
    TextAlignHor hor;
    TextAlignVert vert;
    // True as soon as there is a text child, even an empty one; without one the label has no key.
    bool isKey;
    const char* key;
};

TEST_F(LabelTest, ColoursAlignmentsAndKeysAreRead)
{
    // Without a readable colour the label is opaque black. Colours are alpha, red, green, blue in
    // hex, and digits after the eighth are ignored, so "ff00ff00beef" gives FF00FF00. An empty
    // alignment word keeps the centre.
    const LoadCase cases[] = {
        {"", 0xFF000000u, TAH_Center, TAV_Center, false, ""},
        {R"(<text color="80FF0000">title</text>)", 0x80FF0000u, TAH_Center, TAV_Center, true, "title"},
        // Six digits leave the alpha byte 0: invisible text.
        {R"(<text color="00FF00"/>)", 0x0000FF00u, TAH_Center, TAV_Center, true, ""},
        {R"(<text color="nothing"/>)", 0xFF000000u, TAH_Center, TAV_Center, true, ""},
        {R"(<text color="ff00ff00beef"/>)", 0xFF00FF00u, TAH_Center, TAV_Center, true, ""},
        {R"(<align hor="right"/>)", 0xFF000000u, TAH_Right, TAV_Center, false, ""},
        {R"(<align hor="left" vert="bottom"/>)", 0xFF000000u, TAH_Left, TAV_Bottom, false, ""},
        {R"(<align hor="" vert="top"/>)", 0xFF000000u, TAH_Center, TAV_Top, false, ""},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.children);
        const auto manager = loadScreen(std::string(R"(<label id="l">)") + c.children + "</label>");
        const Label& label = find<Label>(*manager, "l");
        EXPECT_EQ(label.getColor(), c.colour);
        EXPECT_EQ(label.getHorAlignment(), c.hor);
        EXPECT_EQ(label.getVertAlignment(), c.vert);
        EXPECT_EQ(label.isTextKey(), c.isKey);
        EXPECT_EQ(label.getTextKey(), c.key);
        // Holds for the colour "nothing" as well: an unreadable colour falls back without an error
        // line.
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(LabelTest, UnknownAlignmentWordsFailTheLoad)
{
    // Keywords are compared exactly, case included.
    for (const char* align : {R"(hor="Right")", R"(hor="middle")", R"(vert="centre")", R"(hor="left" vert="Top")"})
    {
        SCOPED_TRACE(align);
        // Each word must give exactly one error, so lines of the round before have to go.
        LogCapture::instance().clear();
        const auto manager =
            loadScreen(std::string(R"(<label id="before"/><label id="bad"><align )") + align + "/></label>");
        // Only the label with the bad word is dropped; the sibling read before it stays. In the
        // last row the valid "left" does not save the label from its bad vertical word.
        EXPECT_TRUE(manager->getRootWidget().findWidget(CrcString("before"), false));
        EXPECT_FALSE(manager->getRootWidget().findWidget(CrcString("bad"), false));
        EXPECT_EQ(errors().size(), 1u);
    }
}

TEST_F(LabelTest, BadMandatoryValuesFailTheLoad)
{
    // The interval factor may be left out, but once given it must be a number. A fade must state
    // its direction, and its times must be numbers; each row breaks just one of these rules.
    for (const char* body :
         {R"(<label><text interval_mul="x"/></label>)",
          R"(<label_ex><characterwise_fade time_per_char_ms="1" next_char_delay_ms="1"/></label_ex>)",
          R"(<label_ex><characterwise_fade in="1" time_per_char_ms="fast" next_char_delay_ms="1"/></label_ex>)"})
    {
        SCOPED_TRACE(body);
        LogCapture::instance().clear();
        const auto manager = loadScreen(body);
        // The widget that failed is not left half loaded under the root.
        EXPECT_EQ(manager->getRootWidget().getNumChildren(), 0u);
        EXPECT_FALSE(errors().empty());
    }
}

TEST_F(LabelTest, TheElementOverridesItsTemplate)
{
    // A size other than the system font's, so that the font check below can tell the two apart.
    write("fonts/big.font", R"(<font><ttf src="/engine/fonts/dejavusans.ttf" size="30"/></font>)");
    write("styles.tgui", R"(<templates>
        <caption>
            <align hor="left"/>
            <text font="fonts/big" color="FF112233" draw_border="1" border_color="FFFF0000" interval_mul="2">tkey</text>
            <group id="from_template"/>
        </caption>
        <fading><characterwise_fade in="1" time_per_char_ms="50" next_char_delay_ms="20"/></fading>
    </templates>)");
    // The part after "#" picks the template by its tag within the file.
    const auto manager = loadScreen(R"(
        <label id="l" template="styles.tgui#caption">
            <text color="FF445566" draw_border="1" border_color="FF0000FF"/>
            <group id="own"/>
        </label>
        <label_ex id="ex" template="styles.tgui#fading"/>)");
    // Comparing with an empty list, rather than asking whether it is empty, prints the unexpected
    // lines when it fails.
    ASSERT_EQ(errors(), std::vector<std::string>());
    // Templates of extended labels are read as plain labels: no fade starts.
    EXPECT_FALSE(find<LabelEx>(*manager, "ex").getTextExNode().isFadingIn());

    Label& label = find<Label>(*manager, "l");
    // The text node is filled on update, so its colour, interval and border are read only after
    // this.
    manager->update(0.0f);
    SceneText& node = label.getTextNode();

    // The template's font, the element's colour, the template's other values.
    EXPECT_EQ(label.getFont(), FontMan::instance()->getFont("/fonts/big").get());
    EXPECT_NE(label.getFont(), systemFont().get());
    // Both the template and the element give a colour, and the element's 445566 replaces 112233.
    // Alignment and interval are given by the template alone and stay.
    EXPECT_EQ(label.getColor(), 0xFF445566u);
    EXPECT_EQ(node.getColor(), 0xFF445566u);
    EXPECT_EQ(label.getHorAlignment(), TAH_Left);
    EXPECT_EQ(label.getLineIntervalMul(), 2.0f);
    EXPECT_EQ(node.getInterval(), 2.0f);
    // The drawing flag did not change, so the element's border colour is not taken.
    EXPECT_TRUE(node.getDrawBorders());
    EXPECT_EQ(node.getBorderColor(), 0xFFFF0000u);
    // A text child without content replaces the template's key.
    EXPECT_TRUE(label.isTextKey());
    EXPECT_EQ(label.getTextKey(), "");
    // Children add up instead of replacing each other, those of the template first.
    EXPECT_EQ(childIds(label), (std::vector<std::string>{"from_template", "own"}));
}

TEST_F(LabelTest, KeysAreLocalizedAtEveryRefreshButAskedOnceWhenSet)
{
    // The default localizer is shared by all managers, so the old one is put back right after the
    // load. The loaded manager goes on using the table, as the later answers show.
    const Gui::LocalizerPtr previous = Gui::GuiManager::getDefaultLocalizer();
    boost::intrusive_ptr<TableLocalizer> localizer(new TableLocalizer);
    localizer->texts = {{"greeting", L"Hello"}, {"bye", L"Goodbye"}};
    Gui::GuiManager::setDefaultLocalizer(localizer);
    const auto manager = loadScreen(R"(<label id="l"><text font="/engine/fonts/system">greeting</text></label>)");
    Gui::GuiManager::setDefaultLocalizer(previous);

    Label& label = find<Label>(*manager, "l");
    Gui::RenderableWidgetCoreText& core = static_cast<Gui::RenderableWidgetCoreText&>(label.getCore());
    // Loading asks once and keeps the answer in the core, where it is measured; the text node
    // stays empty until the first update.
    EXPECT_EQ(localizer->asked["greeting"], 1);
    EXPECT_EQ(core.getText(), L"Hello");
    EXPECT_EQ(label.getTextNode().getText(), L"");

    manager->update(0.0f);
    EXPECT_EQ(label.getTextNode().getText(), L"Hello");
    // A changed localizer shows at the next refresh, the measured text does not follow.
    localizer->texts["greeting"] = L"Hi";
    // The colour change gives the next update something to refresh. The key is then asked again
    // and the node shows "Hi", while the core keeps the "Hello" from the load.
    label.setColor(0xFF0000FFu);
    manager->update(0.0f);
    EXPECT_EQ(label.getTextNode().getText(), L"Hi");
    EXPECT_EQ(core.getText(), L"Hello");

    localizer->asked.clear();
    // The label already has this key, so setting it again asks nothing.
    label.setTextId("greeting");
    EXPECT_EQ(localizer->asked["greeting"], 0);
    // Literal text takes the place of the key and never goes through the localizer, neither when
    // set nor on the update.
    label.setText(L"plain");
    EXPECT_FALSE(label.isTextKey());
    manager->update(0.0f);
    EXPECT_EQ(label.getTextNode().getText(), L"plain");
    EXPECT_EQ(localizer->asked["greeting"], 0);
    // After literal text the same key counts as a change, so it is asked once more.
    label.setTextId("greeting");
    EXPECT_EQ(localizer->asked["greeting"], 1);

    // The default localizer shows the key itself.
    const auto plain = loadScreen(R"(<label id="l"><text font="/engine/fonts/system">some.key</text></label>)");
    plain->update(0.0f);
    EXPECT_EQ(find<Label>(*plain, "l").getTextNode().getText(), L"some.key");
}

TEST_F(LabelTest, SizeFollowsTheTextUnlessAWidthIsGiven)
{
    // Must be the same words as in the layout below, as the expected sizes are measured from it.
    const std::wstring text = L"A few words that wrap";
    const auto manager = loadScreen(R"(
        <label id="free"><position x="40" y="50"/><text font="/engine/fonts/system">A few words that wrap</text></label>
        <label id="fixed"><size width="60"/><text font="/engine/fonts/system">A few words that wrap</text></label>
        <label id="fontless"><text>A few words that wrap</text></label>)");
    manager->update(0.0f);
    const FontPtr font = systemFont();

    Label& free = find<Label>(*manager, "free");
    const Vector2 measured = font->measureText(text, true);
    // The label's size drops the fraction while the node keeps it: a text 150.7 wide gives a label
    // width of 150 and a node width of 150.7.
    EXPECT_EQ(free.getWidth(), int(measured.x));
    EXPECT_EQ(free.getHeight(), int(measured.y));
    EXPECT_EQ(free.getTextNode().getWidth(), measured.x);
    EXPECT_TRUE(free.getTextNode().getAutoWidth());
    // The text's top edge lies one ascender above the position.
    int left = 0, top = 0, right = 0, bottom = 0;
    // The rectangle passed in is empty, so it becomes that of the label instead of growing from
    // the origin; otherwise left would stay 0, not 40.
    free.extendBoundingRect(left, top, right, bottom);
    EXPECT_EQ(left, 40);
    // The ascender is rounded to the nearest whole number, not cut: 14.6 would put the top at 50 -
    // 15 = 35.
    EXPECT_EQ(top, 50 - int(std::lround(font->getAscender())));
    EXPECT_EQ(right, 40 + int(measured.x));

    Label& fixed = find<Label>(*manager, "fixed");
    // With a given width the text is broken into lines at 60, and only the height follows from the
    // text.
    const Vector2 wrapped = font->measureText(text, true, nullptr, 60.0f);
    EXPECT_EQ(fixed.getTextNode().getWidth(), 60.0f);
    EXPECT_FALSE(fixed.getTextNode().getAutoWidth());
    EXPECT_EQ(fixed.getHeight(), int(wrapped.y));
    // Makes sure that the text really wraps at 60; on a single line the height check above would
    // prove nothing about wrapping.
    EXPECT_GT(wrapped.y, measured.y);

    // Without a font nothing is measured or drawn.
    Label& fontless = find<Label>(*manager, "fontless");
    EXPECT_EQ(fontless.getWidth(), 0);
    EXPECT_EQ(fontless.getHeight(), 0);
    EXPECT_EQ(fontless.getTextNode().getText(), L"");
    EXPECT_TRUE(errors().empty());
}

TEST_F(LabelTest, BadBoolDrawsNoBorderAndTheLoadGoesOn)
{
    // Unlike an unreadable number, an unreadable flag does not drop the label: it counts as false,
    // leaves one error line, and the colour beside it is still read.
    const auto manager = loadScreen(R"(<label id="l"><text draw_border="maybe" color="FF00FF00"/></label>)");
    const Label& label = find<Label>(*manager, "l");
    EXPECT_FALSE(label.getTextNode().getDrawBorders());
    EXPECT_EQ(label.getColor(), 0xFF00FF00u);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(LabelTest, TextCoreRefusesTexturesAndTexCoords)
{
    const auto manager = loadScreen(R"(<label id="l"><tex_coords left="0.5" bottom="0.5"/></label>)");
    Label& label = find<Label>(*manager, "l");
    // The refusal is written twice for this element, and the label is loaded all the same.
    EXPECT_EQ(errors(),
              (std::vector<std::string>(2, "Gui::RenderableWidgetCoreText: setting texture coords is not supported!")));
    LogCapture::instance().clear();
    // Passing no texture is accepted in silence, so the capture is cleared first to tell it from
    // the lines above.
    label.setTexture(nullptr);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(label.getCore().getTexture(), nullptr);
    EXPECT_FALSE(label.isPointInside(0, 0));
    EXPECT_TRUE(label.getTextNode().getRoundWorldXY());
}

TEST_F(LabelTest, ExtendedLabelStartsItsFadeWhenLoaded)
{
    const auto manager = loadScreen(R"(
        <label_ex id="in"><text font="/engine/fonts/system">abcd</text>
            <characterwise_fade in="1" time_per_char_ms="50" next_char_delay_ms="20"/></label_ex>
        <label_ex id="out"><characterwise_fade in="0" time_per_char_ms="50" next_char_delay_ms="20" paused="1"/></label_ex>)");
    ASSERT_TRUE(errors().empty());
    // The "in" attribute chooses the direction: 1 fades in and 0 fades out. A fade without
    // "paused" runs at once.
    SceneTextEx& in = find<LabelEx>(*manager, "in").getTextExNode();
    SceneTextEx& out = find<LabelEx>(*manager, "out").getTextExNode();
    EXPECT_TRUE(in.isFadingIn());
    EXPECT_FALSE(in.isCharacterwiseFadePaused());
    EXPECT_TRUE(out.isFadingOut());
    EXPECT_TRUE(out.isCharacterwiseFadePaused());

    // The same as a node faded for 0.05 s per character, the next one 0.02 s
    // later, started, as the label's, before its text arrives.
    SceneTextEx& reference = *manager->getScene().createTextEx(CrcString("reference"));
    // The node has to be in the same scene, so that the updates below move both fades by the same
    // steps.
    manager->getScene().getWorld().attachChild(reference);
    reference.startCharacterwiseFadeIn(0.05f, 0.02f);
    reference.setFont(systemFont());
    reference.setTextAndColor("abcd", 0xFF000000u);
    // The zero step hands the label its text. After 0.04 seconds in all, the first character is
    // 0.04 into its 0.05, and the second, which began at 0.02, is 0.02 into its own. That is why
    // the first alpha is the larger and the second is already above 0.
    for (const float seconds : {0.0f, 0.03f, 0.01f})
        manager->update(seconds);
    // Ends the test on a wrong count, before single characters are indexed.
    ASSERT_EQ(in.getCharacterAlphas().size(), 4u);
    EXPECT_EQ(in.getCharacterAlphas(), reference.getCharacterAlphas());
    EXPECT_GT(in.getCharacterAlphas()[0], in.getCharacterAlphas()[1]);
    EXPECT_GT(in.getCharacterAlphas()[1], 0.0f);
}

TEST_F(LabelTest, GroupsHoldTheirOwnAndTheirTemplatesChildren)
{
    write("styles.tgui", R"(<templates><g><position x="5" y="6"/><label id="first"/></g></templates>)");
    const auto manager = loadScreen(R"(
        <group id="panel" template="styles.tgui#g"><position x="10"/><label id="second"/><group id="inner"/></group>)");
    ASSERT_EQ(errors(), std::vector<std::string>());
    Gui::Group& group = find<Gui::Group>(*manager, "panel");
    // Position is merged per attribute: x is 10 from the element, and y stays 6 from the template
    // because the element gives none.
    EXPECT_EQ(group.getX(), 10);
    EXPECT_EQ(group.getY(), 6);
    EXPECT_EQ(childIds(group), (std::vector<std::string>{"first", "second", "inner"}));
    EXPECT_FALSE(group.isMouseSensitive());
    // A group only holds children: it has no renderable part, and callers must expect null here.
    EXPECT_EQ(group.getRenderableWidget(), nullptr);
}
} // namespace
