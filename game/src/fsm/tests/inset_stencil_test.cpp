/*
 * Checks how the stencil mask of an inset is read from a layout's text: a complete mask element
 * gives a texture path and a size, while anything less gives no result and at least one logged
 * error. The layouts are passed as strings, so no files are needed. Both tests judge the outcome
 * by the returned optional together with the count of captured error lines, and the log is emptied
 * before each parse.
 */
#include "game/src/fsm/location/inset_stencil.h"

#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using FsmStates::LocationStates::InsetStencil;

// Supplies the folder against which the mask's relative src is resolved.
const std::string layoutPath = "/scenes/yard/well_inset.gui";

class InsetStencilTest : public ::testing::Test
{
protected:
    void SetUp() override { LogCapture::instance().clear(); }

    static std::size_t errorsLogged()
    {
        std::size_t lines = 0;
        // Adds up levels 0 to 3; lines at higher levels do not count as errors here.
        for (int level = 0; level <= 3; ++level)
            lines += LogCapture::instance().messagesAtLevel(level).size();
        return lines;
    }
};

TEST_F(InsetStencilTest, TheMaskIsReadRelativeToTheLayout)
{
    const auto stencil = InsetStencil::parse(
        R"(<gui><image id="x"/><inset_stencil src="well_stencil.png" width="400" height="300"/></gui>)", layoutPath);
    ASSERT_TRUE(stencil);
    EXPECT_EQ(stencil->texturePath, "/scenes/yard/well_stencil.png");
    EXPECT_EQ(stencil->width, 400u);
    EXPECT_EQ(stencil->height, 300u);
    EXPECT_EQ(errorsLogged(), 0u);
}

TEST_F(InsetStencilTest, AnIncompleteOrBrokenLayoutGivesNoMaskAndIsLogged)
{
    struct Case
    {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"no mask element", R"(<gui><image id="x"/></gui>)"},
        {"no source", R"(<gui><inset_stencil width="4" height="4"/></gui>)"},
        {"no width", R"(<gui><inset_stencil src="m.png" height="4"/></gui>)"},
        {"no height", R"(<gui><inset_stencil src="m.png" width="4"/></gui>)"},
        {"a size that is no number", R"(<gui><inset_stencil src="m.png" width="wide" height="4"/></gui>)"},
        {"another root", R"(<layout><inset_stencil src="m.png" width="4" height="4"/></layout>)"},
        {"broken text", R"(<gui><inset_stencil src="m.png" width="4")"},
        {"no text", ""},
    };
    for (const Case& c : cases)
    {
        // Without this, an earlier case's error would satisfy the check for a later, silent one.
        LogCapture::instance().clear();
        EXPECT_FALSE(InsetStencil::parse(c.text, layoutPath)) << c.what;
        EXPECT_GE(errorsLogged(), 1u) << c.what;
    }
}
}
