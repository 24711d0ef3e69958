/*
 * Turns the text of a step file into a list of steps, or throws a StepFileError naming the file
 * and line of the first line it cannot read. The text is cut into lines, and each line gets its
 * own reader, which drops the comment, splits the rest into words and picks a parsing branch by
 * the first word. The branches share the reader's words and fill its single step. Each has to
 * check the number of words before it indexes them, since the indexing itself is unchecked.
 * Nothing here runs a step: names are checked for form, and only keys, layouts and menu screens
 * are looked up.
 */
#include "game/testing/player/step_file.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace Player
{
// Joins the three parts with dots, so hall/desk/lamp in a step file becomes hall.desk.lamp. A path
// read by sectionPath has an empty object and would end in a dot.
std::string ObjectPath::dotted() const
{
    return location + "." + section + "." + object;
}

namespace
{
// The carriage return counts as a blank too, so one left inside a line separates words instead of
// becoming part of one.
constexpr std::string_view blanks = " \t\r";

// Returns a view into the given text, not a copy, so that text has to outlive the result. Text of
// blanks alone gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // A character that is not blank was found above, so the search from the back finds one as well
    // and the length is at least 1.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The words are views into the text. commentStart and wordsFrom rely on this: they work out
// positions in the line from the addresses of the words.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(blanks, at)) != std::string_view::npos)
    {
        // The last word may run to the end of the text, where the search finds no blank and gives
        // npos; the minimum turns that into the text's size, which also ends the loop on the next
        // search.
        const auto end = std::min(text.find_first_of(blanks, at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// The text after the first `count` words and the one blank that ends them,
// kept as written; empty when nothing follows.
std::string_view restAfterWords(std::string_view line, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Blanks before a word are skipped, then the word itself, so `at` ends on the blank after
        // it. When no word is left the first search gives npos, and so does the second, which
        // leads to the empty result.
        at = line.find_first_not_of(blanks, at);
        at = line.find_first_of(blanks, at);
        if (at == std::string_view::npos)
            return {};
    }
    // Only one blank is dropped, so further ones belong to the text: "text  hi" with two blanks
    // and a count of 1 stops at 4 and returns " hi". `at` is an index inside the line, so `at + 1`
    // is at most its size, which substr accepts.
    return line.substr(at + 1);
}

// The words a step file uses for layouts. The message in layout() lists them by hand, so a new row
// needs its word there and a larger array size here.
constexpr std::array<std::pair<std::string_view, Layout>, 7> layouts{{
    {"menu", Layout::Menu},
    {"hud", Layout::Hud},
    {"dialog", Layout::Dialog},
    {"cutscene", Layout::Cutscene},
    {"journal", Layout::Journal},
    {"tutorial", Layout::Tutorial},
    {"minigame", Layout::Minigame},
}};

// Searched in both directions: by word in menuScreen() and by value in menuScreenName(). The
// message in menuScreen() repeats the words and has to be kept in step with the table.
constexpr std::array<std::pair<std::string_view, MenuScreen>, 7> menuScreens{{
    {"main", MenuScreen::Main},
    {"create_profile", MenuScreen::CreateProfile},
    {"select_profile", MenuScreen::SelectProfile},
    {"options", MenuScreen::Options},
    {"credits", MenuScreen::Credits},
    {"post_credits", MenuScreen::PostCredits},
    {"loading", MenuScreen::Loading},
}};

// One line read into a step; each check throws with the line's place.
class LineReader
{
public:
    // The file name and the line are kept as views, so both must outlive the reader. The line
    // number goes into the step at once because fail() takes it from there.
    LineReader(std::string_view fileName, int number, std::string_view line) : fileName_(fileName), line_(line)
    {
        step_.line = number;
    }

    // None for a blank line or a comment.
    std::optional<Step> read()
    {
        // Split before the comment is cut, since where the comment begins depends on the first
        // words.
        const auto leading = wordsOf(line_);
        if (leading.empty() || leading[0].front() == '#')
            return std::nullopt;
        // Typed text, awaited log text and tooltips may hold "#".
        const bool verbatim = leading[0] == "text" || (leading[0] == "wait" && leading.size() > 1 &&
                                                       (leading[1] == "log" || leading[1] == "tooltip"));
        const std::string_view withoutComment = verbatim ? line_ : line_.substr(0, commentStart(leading));
        // The source drops the comment and the blanks at both ends, even for a verbatim step,
        // whose name still keeps its trailing blanks.
        step_.source = std::string(trimmed(withoutComment));
        // At least one word remains: the first one does not begin with "#", so its first character
        // lies before any comment. This is what lets readStep look at the first word without a
        // check.
        words_ = wordsOf(withoutComment);
        readStep();
        // The step is moved out, so a reader serves for one line only.
        return std::move(step_);
    }

private:
    // Where the comment begins: at the first "#", but for the "#" and digits
    // that pick one of a 2D object's namesakes.
    std::size_t commentStart(const std::vector<std::string_view>& leading) const
    {
        // The sizes are checked before the name is read, so a bare "click node" or "drag" falls
        // through to the plain search and is refused later for its missing words.
        const bool namesNode = (leading[0] == "click" && leading.size() > 2 && leading[1] == "node") ||
                               ((leading[0] == "drag" || leading[0] == "move") && leading.size() > 1);
        std::size_t from = 0;
        if (namesNode)
        {
            const std::string_view name = leading[0] == "click" ? leading[2] : leading[1];
            const std::size_t mark = name.find('#');
            // A digit has to follow the "#" for it to count as part of the name. In "click node
            // gem#2 # left" the name starts at 11 and its "#" is at 14, so the search starts at 15
            // and finds the comment at 17. In "click node gem# left" the comment starts right
            // after "gem".
            if (mark != std::string_view::npos && mark + 1 < name.size() &&
                std::isdigit(static_cast<unsigned char>(name[mark + 1])))
                from = static_cast<std::size_t>(name.data() - line_.data()) + mark + 1;
        }
        // Without a "#" this is npos, and the caller's substr then keeps the whole line.
        return line_.find('#', from);
    }

    // Marked noreturn because functions such as layout() end in a call to it without returning a
    // value.
    [[noreturn]] void fail(const std::string& reason) const
    {
        throw StepFileError(std::string(fileName_) + ":" + std::to_string(step_.line) + ": " + reason);
    }

    // Between `least` and `most` words, `form` showing what was expected.
    void expectWords(std::size_t least, std::size_t most, std::string_view form) const
    {
        // A caller that passes the current number of words as `most` sets no upper limit. The form
        // is put between single quotes in the message, so it is passed without them.
        if (words_.size() < least)
            fail("expected '" + std::string(form) + "'");
        if (words_.size() > most)
            fail("too many words: expected '" + std::string(form) + "'");
    }

    void expectWords(std::size_t count, std::string_view form) const { expectWords(count, count, form); }

    // Needs exactly two slashes and three parts that are not empty. With any other number of
    // slashes the path stays empty, so the one check at the end catches both mistakes: "hall/lamp"
    // leaves all parts empty, and "hall//lamp" gives an empty section. `step` serves only for the
    // message.
    ObjectPath objectPath(std::string_view text, std::string_view step) const
    {
        const auto first = text.find('/');
        const auto second = first == std::string_view::npos ? first : text.find('/', first + 1);
        ObjectPath path;
        if (second != std::string_view::npos && text.find('/', second + 1) == std::string_view::npos)
            path = {std::string(text.substr(0, first)), std::string(text.substr(first + 1, second - first - 1)),
                    std::string(text.substr(second + 1))};
        if (path.location.empty() || path.section.empty() || path.object.empty())
            fail("'" + std::string(step) + "' needs <location>/<section>/<object>, not '" + std::string(text) + "'");
        return path;
    }

    // <location>/<section>, held in a path without an object.
    ObjectPath sectionPath(std::string_view text, std::string_view step) const
    {
        // One slash exactly: "hall/desk/lamp" leaves the path empty and is refused below.
        const auto slash = text.find('/');
        ObjectPath path;
        if (slash != std::string_view::npos && text.find('/', slash + 1) == std::string_view::npos)
            path = {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1)), {}};
        if (path.location.empty() || path.section.empty())
            fail("'" + std::string(step) + "' needs <location>/<section>, not '" + std::string(text) + "'");
        return path;
    }

    // The optional "at <x> <y>" from word `first` on, the last words of the step.
    std::optional<SectionPoint> pointAfter(std::size_t first, std::string_view form) const
    {
        // Either no word follows or exactly three do. A step's own word limits let one or two
        // extra words through, such as "at 10" without a y, and those are refused here.
        if (words_.size() == first)
            return std::nullopt;
        if (words_.size() != first + 3 || words_[first] != "at")
            fail("expected '" + std::string(form) + "'");
        return SectionPoint{coordinate(words_[first + 1]), coordinate(words_[first + 2])};
    }

    // "<name>[#k]": the 2D object's name and which of its namesakes, from 1.
    void readNode(std::string_view word, std::string_view form)
    {
        // "gem#2" gives the name "gem" and the count 2. Without a "#" the mark is npos, the whole
        // word is the name and the count keeps the step's default.
        const std::size_t mark = word.find('#');
        step_.name = word.substr(0, mark);
        if (step_.name.empty())
            fail("expected '" + std::string(form) + "', not '" + std::string(word) + "' for the name");
        if (mark != std::string_view::npos)
            step_.count = positiveCount(word.substr(mark + 1), "the '#' of '" + step_.name + "'");
    }

    // "<dx>,<dy>" in whole logical pixels, either negative.
    Offset offset(std::string_view word) const
    {
        // The split is at the first comma, and both sides must be read to their ends. "-12,5"
        // gives -12 and 5, while "3,4,5" fails because the second side is "4,5". A leading plus
        // sign is refused too, as from_chars does not take one.
        const auto comma = word.find(',');
        Offset value;
        const auto whole = [](std::string_view text, int& number) {
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            return !text.empty() && error == std::errc() && end == text.data() + text.size();
        };
        if (comma == std::string_view::npos || !whole(word.substr(0, comma), value.dx) ||
            !whole(word.substr(comma + 1), value.dy))
            fail("expected an offset <dx>,<dy> in whole pixels, not '" + std::string(word) + "'");
        return value;
    }

    // Offsets from word `first` to the end.
    std::vector<Offset> offsetsFrom(std::size_t first) const
    {
        // Empty when no words are left from `first` on. Callers that need at least one offset ask
        // for it through expectWords beforehand.
        std::vector<Offset> offsets;
        for (std::size_t at = first; at < words_.size(); ++at)
            offsets.push_back(offset(words_[at]));
        return offsets;
    }

    // Reads a whole number from 0 up. The end of the parse is compared with the end of the word so
    // that "12px" is refused instead of being read as 12.
    int coordinate(std::string_view word) const
    {
        int value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size() || value < 0)
            fail("expected a point of the section in whole pixels, not '" + std::string(word) + "'");
        return value;
    }

    Layout layout(std::string_view word) const
    {
        for (const auto& [name, value] : layouts)
            if (word == name)
                return value;
        fail("unknown layout '" + std::string(word) +
             "': expected menu, hud, dialog, cutscene, journal, tutorial or minigame");
    }

    // "<id> on|off" from word `at` on.
    void readCheck(std::size_t at, std::string_view form)
    {
        // `at` is 1 for the step and 2 for the wait, which has one more word in front, so the
        // total is 3 or 4 words. The check has to precede the reads of words_[at] and words_[at +
        // 1].
        expectWords(at + 2, form);
        if (words_[at + 1] != "on" && words_[at + 1] != "off")
            fail("expected '" + std::string(form) + "', not '" + std::string(words_[at + 1]) + "'");
        step_.name = words_[at];
        step_.on = words_[at + 1] == "on";
    }

    // "<id> <value>" from word `at` on.
    void readSlide(std::size_t at, std::string_view form)
    {
        // Counts words as readCheck does, and leaves the range of the value to fraction().
        expectWords(at + 2, form);
        step_.name = words_[at];
        step_.value = fraction(words_[at + 1]);
    }

    MenuScreen menuScreen(std::string_view word) const
    {
        for (const auto& [name, value] : menuScreens)
            if (word == name)
                return value;
        fail("unknown menu screen '" + std::string(word) +
             "': expected main, create_profile, select_profile, options, credits, post_credits or loading");
    }

    // The words from `first` on as written, the blanks between them kept: a
    // name of several words.
    std::string wordsFrom(std::size_t first, std::string_view form) const
    {
        // Asks for at least one word from `first` on; the upper limit is the present size, so
        // there is none.
        expectWords(first + 1, words_.size(), form);
        // The words are views into one line, so the stretch from the start of the first to the end
        // of the last is contiguous. "key Left Shift # run" gives "Left Shift", without the
        // comment or the blank before it.
        return std::string(words_[first].data(), words_.back().data() + words_.back().size());
    }

    // A value from 0 to 1, such as 0.25.
    float fraction(std::string_view word) const
    {
        float value = 0.0f;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The range test is written as a negated "inside" so that it also refuses "nan", which
        // from_chars accepts and for which every comparison is false.
        if (error != std::errc() || end != word.data() + word.size() || !(value >= 0.0f && value <= 1.0f))
            fail("expected a value from 0 to 1, not '" + std::string(word) + "'");
        return value;
    }

    // Text that runs to the end of the line after `count` words.
    std::string verbatimRest(std::size_t count, std::string_view form) const
    {
        // Taken from the whole line instead of the words, so that "#", repeated blanks and
        // trailing blanks survive. Text made of blanks alone is accepted, as long as one is left
        // after the blank that ends the last counted word.
        const std::string_view rest = restAfterWords(line_, count);
        if (rest.empty())
            fail("expected '" + std::string(form) + "' with at least one character");
        return std::string(rest);
    }

    // Picks the branch by the first word. The kind is set in the same branch that checks the
    // words, and any failure throws, so a half-filled step does not leave the reader.
    void readStep()
    {
        const std::string_view first = words_[0];
        const auto withoutArguments = [&](StepKind kind) {
            expectWords(1, first);
            step_.kind = kind;
        };
        if (first == "new_game")
            withoutArguments(StepKind::NewGame);
        else if (first == "continue")
            withoutArguments(StepKind::Continue);
        else if (first == "restart")
            withoutArguments(StepKind::Restart);
        else if (first == "click")
            readClick();
        else if (first == "use")
        {
            constexpr std::string_view form = "use <item> on <location>/<section>/<object> [at <x> <y>]";
            // The four words are "use", the item, "on" and the object; the point adds three more.
            // The limits alone would let 5 or 6 words pass, which pointAfter refuses.
            expectWords(4, 7, form);
            if (words_[2] != "on")
                fail("expected '" + std::string(form) + "', not '" + std::string(words_[2]) + "' for 'on'");
            step_.kind = StepKind::Use;
            step_.name = words_[1];
            step_.object = objectPath(words_[3], "use");
            step_.at = pointAfter(4, form);
        }
        else if (first == "key")
        {
            // Some names are two words, such as "Left Shift".
            const std::string name = wordsFrom(1, "key <name>");
            // Looked up here only to refuse a wrong name while the file is read, before any step
            // has run; the step keeps the name, not the scancode.
            if (SDL_GetScancodeFromName(name.c_str()) == SDL_SCANCODE_UNKNOWN)
                fail("unknown key '" + name + "': expected an SDL scancode name such as Return or Left Shift");
            step_.kind = StepKind::Key;
            step_.name = name;
        }
        else if (first == "text")
        {
            step_.kind = StepKind::Text;
            step_.name = verbatimRest(1, "text <characters>");
        }
        else if (first == "wait")
            readWait();
        else if (first == "create_profile")
        {
            step_.kind = StepKind::CreateProfile;
            step_.name = wordsFrom(1, "create_profile <name>");
        }
        else if (first == "select_profile")
        {
            step_.kind = StepKind::SelectProfile;
            step_.name = wordsFrom(1, "select_profile <name>");
        }
        else if (first == "check")
        {
            step_.kind = StepKind::Check;
            readCheck(1, "check <id> on|off");
        }
        else if (first == "slide")
        {
            step_.kind = StepKind::Slide;
            readSlide(1, "slide <id> <value>");
        }
        else if (first == "hover")
            readHover();
        else if (first == "velto")
        {
            expectWords(1, "velto");
            step_.kind = StepKind::Velto;
        }
        else if (first == "drag")
            readDrag();
        else if (first == "move")
        {
            constexpr std::string_view form = "move <name>[#k] <dx>,<dy> ...";
            expectWords(3, words_.size(), form);
            step_.kind = StepKind::MoveOver;
            readNode(words_[1], form);
            step_.offsets = offsetsFrom(2);
        }
        else if (first == "command_line")
        {
            expectWords(2, words_.size(), "command_line <word> ...");
            step_.kind = StepKind::CommandLine;
            step_.words.assign(words_.begin() + 1, words_.end());
        }
        else if (first == "hob_round")
        {
            expectWords(2, "hob_round <section>");
            step_.kind = StepKind::HobRound;
            step_.name = words_[1];
        }
        else if (first == "screenshot")
        {
            expectWords(2, 3, "screenshot <name> [frames]");
            const std::string_view name = words_[1];
            // Lists the allowed characters instead of the forbidden ones, so blanks, dots, slashes
            // and capitals are all refused.
            if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos)
                fail("screenshot name '" + std::string(name) + "' may hold only lower-case letters, digits and '_'");
            step_.kind = StepKind::Screenshot;
            step_.name = name;
            step_.count = words_.size() == 3 ? positiveCount(words_[2], "'screenshot'") : defaultPictureFrames;
        }
        else
            fail("unknown step '" + std::string(first) + "'");
    }

    void readClick()
    {
        // Stays empty for a bare "click", which then matches no branch and reaches the message at
        // the end instead of reading past the words.
        const std::string_view what = words_.size() > 1 ? words_[1] : std::string_view{};
        if (what == "object")
        {
            constexpr std::string_view form = "click object <location>/<section>/<object> [at <x> <y>]";
            expectWords(3, 6, form);
            step_.kind = StepKind::ClickObject;
            step_.object = objectPath(words_[2], "click object");
            step_.at = pointAfter(3, form);
        }
        else if (what == "state")
        {
            expectWords(4, "click state <location>/<section> <state>");
            step_.kind = StepKind::ClickState;
            step_.object = sectionPath(words_[2], "click state");
            step_.name = words_[3];
            // A lone "*" has nothing before it and so would name no particular state.
            if (step_.name == "*")
                fail("'click state' needs a state or the start of one before '*'");
        }
        else if (what == "widget")
        {
            constexpr std::string_view form = "click widget <layout> <id> [disabled]";
            expectWords(4, 5, form);
            if (words_.size() == 5 && words_[4] != "disabled")
                fail("expected '" + std::string(form) + "', not '" + std::string(words_[4]) + "'");
            step_.kind = StepKind::ClickWidget;
            step_.layout = layout(words_[2]);
            step_.name = words_[3];
            // The fifth word has been checked above, so its presence alone decides.
            step_.disabled = words_.size() == 5;
        }
        else if (what == "exit")
        {
            expectWords(2, "click exit");
            step_.kind = StepKind::ClickExit;
        }
        else if (what == "node")
        {
            constexpr std::string_view form = "click node <name>[#k] [right] [<dx>,<dy>]";
            expectWords(3, 5, form);
            step_.kind = StepKind::ClickNode;
            readNode(words_[2], form);
            // Index of the first word not read yet. "click node gem right 4,-2" moves it to 4 and
            // leaves one offset; "click node gem 4,-2 1,1" keeps it at 3, finds two words left and
            // is refused, although five words are within the limits above.
            std::size_t next = 3;
            step_.right = words_.size() > next && words_[next] == "right";
            if (step_.right)
                ++next;
            if (words_.size() > next + 1)
                fail("too many words: expected '" + std::string(form) + "'");
            step_.offsets = offsetsFrom(next);
        }
        else
            fail("expected 'click object', 'click state', 'click widget', 'click exit' or 'click node', not '" +
                 std::string(words_[0]) + (what.empty() ? "" : " ") + std::string(what) + "'");
    }

    void readDrag()
    {
        // The third word tells the two forms apart and is looked at first, because they take
        // different numbers of words. "to" could not be an offset, having no comma.
        if (words_.size() > 2 && words_[2] == "to")
        {
            constexpr std::string_view form = "drag <name>[#k] to <x> <y>";
            expectWords(5, form);
            step_.kind = StepKind::DragTo;
            readNode(words_[1], form);
            step_.at = SectionPoint{coordinate(words_[3]), coordinate(words_[4])};
            return;
        }
        // The inner quotes close and reopen the pair that expectWords puts around the form, so the
        // message shows two quoted forms.
        constexpr std::string_view form = "drag <name>[#k] <dx>,<dy> ...' or 'drag <name>[#k] to <x> <y>";
        expectWords(3, words_.size(), form);
        step_.kind = StepKind::Drag;
        readNode(words_[1], form);
        step_.offsets = offsetsFrom(2);
    }

    void readHover()
    {
        constexpr std::string_view form = "hover object <location>/<section>/<object> [at <x> <y>]";
        // Checked before the second word is compared, so a bare "hover" is refused for its length
        // and words_[1] exists.
        expectWords(3, 6, form);
        if (words_[1] != "object")
            fail("expected '" + std::string(form) + "', not '" + std::string(words_[1]) + "' for 'object'");
        step_.kind = StepKind::Hover;
        step_.object = objectPath(words_[2], "hover object");
        step_.at = pointAfter(3, form);
    }

    // Sets the kind for all waits, including those the helper functions read, which fill in only
    // the wait and its arguments.
    void readWait()
    {
        step_.kind = StepKind::Wait;
        const std::string_view what = words_.size() > 1 ? words_[1] : std::string_view{};
        const auto withName = [&](WaitKind kind, std::string_view form) {
            expectWords(3, form);
            step_.wait = kind;
            step_.name = words_[2];
        };
        if (what == "location")
            withName(WaitKind::Location, "wait location <name>");
        else if (what == "section")
            withName(WaitKind::Section, "wait section <name>");
        else if (what == "held")
            withName(WaitKind::Held, "wait held <item>");
        else if (what == "state")
        {
            expectWords(4, "wait state <location>/<section>/<object> <state>");
            step_.wait = WaitKind::State;
            step_.object = objectPath(words_[2], "wait state");
            step_.name = words_[3];
        }
        else if (what == "item")
        {
            expectWords(3, 4, "wait item <item> [count]");
            step_.wait = WaitKind::Item;
            step_.name = words_[2];
            // Without the fourth word the count keeps the step's default.
            if (words_.size() == 4)
                step_.count = positiveCount(words_[3], "'wait item'");
        }
        else if (what == "cutscene")
        {
            constexpr std::string_view form = "wait cutscene open|closed";
            expectWords(3, form);
            if (words_[2] == "open")
                step_.wait = WaitKind::CutsceneOpen;
            else if (words_[2] == "closed")
                step_.wait = WaitKind::CutsceneClosed;
            else
                fail("expected '" + std::string(form) + "', not '" + std::string(words_[2]) + "'");
        }
        else if (what == "dialog")
        {
            expectWords(2, 3, "wait dialog [text id]");
            step_.wait = WaitKind::Dialog;
            // Left empty when no text id is given, so the step carries no particular one.
            if (words_.size() == 3)
                step_.name = words_[2];
        }
        else if (what == "widget")
        {
            expectWords(4, "wait widget <layout> <id>");
            step_.wait = WaitKind::Widget;
            step_.layout = layout(words_[2]);
            step_.name = words_[3];
        }
        else if (what == "credits")
        {
            expectWords(2, "wait credits");
            step_.wait = WaitKind::Credits;
        }
        else if (what == "menu")
        {
            expectWords(2, 3, "wait menu [screen]");
            step_.wait = WaitKind::Menu;
            if (words_.size() == 3)
                step_.screen = menuScreen(words_[2]);
        }
        else if (what == "profile")
        {
            step_.wait = WaitKind::Profile;
            step_.name = wordsFrom(2, "wait profile <name>");
        }
        else if (what == "check")
        {
            step_.wait = WaitKind::Check;
            readCheck(2, "wait check <id> on|off");
        }
        else if (what == "slide")
        {
            step_.wait = WaitKind::Slide;
            readSlide(2, "wait slide <id> <value>");
        }
        else if (what == "log")
        {
            step_.wait = WaitKind::Log;
            step_.name = verbatimRest(2, "wait log <text>");
        }
        else if (what == "banner")
        {
            expectWords(2, 3, "wait banner [gone]");
            step_.wait = WaitKind::Banner;
            // Two words mean the banner is awaited, three that it should be gone. The third word
            // is read only in the second case, where it exists.
            step_.on = words_.size() == 2;
            if (!step_.on && words_[2] != "gone")
                fail("expected 'wait banner' or 'wait banner gone'");
        }
        else if (what == "tooltip")
        {
            step_.wait = WaitKind::Tooltip;
            step_.name = verbatimRest(2, "wait tooltip <text>");
        }
        else if (what == "splash")
        {
            expectWords(3, "wait splash <share>");
            step_.wait = WaitKind::Splash;
            step_.value = fraction(words_[2]);
        }
        else if (what == "velto")
        {
            expectWords(2, "wait velto");
            step_.wait = WaitKind::Velto;
        }
        else if (what == "journal")
            readJournalWait();
        else if (what == "minigame")
            readMinigameWait();
        else if (!readHudSectionWait(what))
            fail("unknown wait '" + std::string(what) +
                 "': expected location, section, state, held, item, cutscene, dialog, widget, credits, log, menu, "
                 "profile, check, slide, banner, tooltip, splash, velto, journal, minigame, bottle or hint");
    }

    void readJournalWait()
    {
        // Has to come before the check for three words, since the page form has four. "wait
        // journal page" without a number passes that later check but is then refused as an unknown
        // name.
        if (words_.size() == 4 && words_[2] == "page")
        {
            step_.wait = WaitKind::JournalPage;
            step_.count = positiveCount(words_[3], "'wait journal page'");
            return;
        }
        expectWords(3, "wait journal map|goals|story|closed|glow|page <n>");
        if (words_[2] == "glow")
        {
            step_.wait = WaitKind::JournalGlow;
            return;
        }
        step_.wait = WaitKind::Journal;
        step_.name = std::string(words_[2]);
        if (step_.name != "map" && step_.name != "goals" && step_.name != "story" && step_.name != "closed")
            fail("expected 'wait journal map', 'goals', 'story', 'closed', 'glow' or 'page <n>'");
    }

    void readMinigameWait()
    {
        constexpr std::string_view form = "wait minigame solved|finished|state <name>";
        const std::string_view what = words_.size() > 2 ? words_[2] : std::string_view{};
        // The only form with a fourth word, so it is taken out before the others are held to
        // three.
        if (what == "state")
        {
            expectWords(4, form);
            step_.wait = WaitKind::MinigameState;
            step_.name = words_[3];
            return;
        }
        expectWords(3, form);
        if (what == "solved")
            step_.wait = WaitKind::MinigameSolved;
        else if (what == "finished")
            step_.wait = WaitKind::MinigameFinished;
        else
            fail("expected '" + std::string(form) + "', not '" + std::string(what) + "'");
    }

    // The waits on the hint bottle and its arrow; false for another word.
    bool readHudSectionWait(std::string_view what)
    {
        struct Form
        {
            std::string_view first;
            std::string_view second;
            WaitKind kind;
        };
        static constexpr Form forms[] = {
            {"bottle", "charged", WaitKind::BottleCharged},
            {"hint", "arrow", WaitKind::HintArrow},
        };
        for (const Form& form : forms)
            if (what == form.first)
            {
                const std::string usage = "wait " + std::string(form.first) + " " + std::string(form.second);
                expectWords(3, usage);
                // Once the first word matches, a wrong second one throws instead of returning
                // false, so "wait hint glow" is told the right form and not that the wait is
                // unknown.
                if (words_[2] != form.second)
                    fail("expected '" + usage + "'");
                step_.wait = form.kind;
                return true;
            }
        return false;
    }

    // Refuses 0, negative numbers, an empty word and trailing characters. A number too large for
    // an int sets the error code, so it is refused too and not wrapped. `step` opens the message.
    int positiveCount(std::string_view word, std::string_view step) const
    {
        int count = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
        if (error != std::errc{} || end != word.data() + word.size() || count < 1)
            fail(std::string(step) + " needs a positive count, not '" + std::string(word) + "'");
        return count;
    }

    std::string_view fileName_;
    // The whole line, with its comment; verbatimRest reads from it.
    std::string_view line_;
    // The words without the comment, empty until read() fills them. They point into the line, not
    // into copies.
    std::vector<std::string_view> words_;
    Step step_;
};
} // namespace

// The table's names are string literals, so the returned view stays valid for the whole program. A
// screen without a row gives "?".
std::string_view menuScreenName(MenuScreen screen)
{
    for (const auto& [name, value] : menuScreens)
        if (value == screen)
            return name;
    return "?";
}

std::vector<Step> parseSteps(std::string_view text, std::string_view fileName)
{
    std::vector<Step> steps;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        // Removed here for files with Windows line endings, as verbatim text would otherwise end
        // in a carriage return.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Steps over the line break. If the last line has none, `end` is the size of the text and
        // this goes one past it, which ends the loop.
        at = end + 1;
        if (auto step = LineReader(fileName, ++number, line).read())
        {
            // The program starts with the first step that needs it.
            if (step->kind == StepKind::CommandLine && !steps.empty())
                throw StepFileError(std::string(fileName) + ":" + std::to_string(number) +
                                    ": 'command_line' must come before every other step");
            steps.push_back(std::move(*step));
        }
    }
    return steps;
}

std::vector<Step> readStepFile(const std::filesystem::path& file)
{
    // Opened as binary so that the bytes arrive as they are on every platform; parseSteps deals
    // with the line endings.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw StepFileError(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary strings live until the call returns, which is long enough for the views the
    // readers keep. An empty file gives an empty list, not an error.
    return parseSteps(text.str(), file.string());
}
} // namespace Player
