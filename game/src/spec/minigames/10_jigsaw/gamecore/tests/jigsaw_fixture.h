/*
 * Lets a test describe a jigsaw in a few fields and get a loaded model back. A Layout is turned
 * into configuration text by configText(), makeJigsaw() writes that text to the path the model
 * reads and builds the model on the fixture's game. Tests that need text no Layout can express
 * change the finished text and hand it to makeJigsawFromText().
 */
#pragma once

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace JigsawTest
{
// The model's constructor is given no path, so a test's text has to be written exactly here to be
// found.
inline const std::string configPath = "/minigames/pz10_assembling_the_drawing/config.xml";
// What the configuration's messages begin with while it loads.
inline const std::string loadPrefix = "Gamecore::Puzzles::Jigsaw::Config::loadConfig() : ";

// The neighbours are written as in the file: indices with commas between them, and w for the
// frame. x and y are the solved place of the pivot, the image's centre, so a piece at 200 covers
// 150 to 250.
struct Piece
{
    std::string neighbours;
    float x;
    float y;
};

// A jigsaw of 100 by 100 pieces pivoted at their centres; by default the
// 2 by 2 picture
//   0 1
//   2 3
// with its top left corner at (150, 150), every piece at the frame. With
// extra textures each angle's drawing is the piece's own, without triangles.
struct Layout
{
    std::vector<Piece> pieces{{"1,2,w", 200, 200}, {"0,3,w", 300, 200}, {"0,3,w", 200, 300}, {"1,2,w", 300, 300}};
    // Settings are kept as text and go into the file unchanged, which lets a test write values as
    // the file would hold them.
    std::string step = "90";
    std::string extraTextures = "0";
    std::string threshold = "5";
    std::string walls = "1";
    std::string startBounds = "left='0' top='0' right='1024' bottom='768'";
    // The three attributes travel as one string, so a test can leave one out altogether.
    std::string piecesAttributes = "texture_prefix='resources/piece_' free_texture_suffix='_free' first_index='1'";
};

inline std::string configText(const Layout& layout)
{
    std::string text = "<config>\n"
                       "  <scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>\n"
                       "  <skip allow_after_seconds='30'/>\n"
                       "  <after_solved_idle_time value='1'/>\n"
                       "  <extra_resource_dependencies/>\n"
                       "  <piece_params>\n"
                       "    <z start='0.9' step='-0.01'/>\n"
                       "    <rotation step_degrees='" +
                       layout.step + "' extra_textures='" + layout.extraTextures +
                       "'/>\n"
                       "    <start_pos_bounds " +
                       layout.startBounds +
                       "/>\n"
                       "    <move_pos_bounds left='10' top='20' right='1000' bottom='740'/>\n"
                       "    <attach threshold='" +
                       layout.threshold + "' walls_enabled='" + layout.walls +
                       "'/>\n"
                       "    <drag start_time='0.25'/>\n"
                       "  </piece_params>\n"
                       "  <sounds><drop src='drop'/><take src='take'/><rotate src='rotate'/><win src='win'/></sounds>\n"
                       "  <hints><rotate fade_speed='2' show_time='1.5'/></hints>\n"
                       "  <pieces " +
                       layout.piecesAttributes + ">\n";
    // Built beside the pieces in the same loop, but added to the text just when extra textures are
    // on.
    std::string perspective = "  <perspective>\n";
    for (std::size_t i = 0; i < layout.pieces.size(); ++i)
    {
        const Piece& piece = layout.pieces[i];
        const std::string index = std::to_string(i);
        text += "    <piece index='" + index + "' neighbours='" + piece.neighbours + "' pivot_x='50' pivot_y='50' x='" +
                std::to_string(piece.x) + "' y='" + std::to_string(piece.y) + "' width='100' height='100'/>\n";
        perspective += "    <piece index='" + index + "' num_triangles='0'>";
        // The step must be a positive number at this point: stoi throws on other text, and a step
        // of 0 would never reach 360. Tests of bad steps therefore replace the value in the
        // finished text.
        for (int angle = 0; angle < 360; angle += std::stoi(layout.step))
            perspective += "<version angle='" + std::to_string(angle) + "' width='100' height='100'/>";
        perspective += "</piece>\n";
    }
    text += "  </pieces>\n";
    if (layout.extraTextures == "1")
        text += perspective + "  </perspective>\n";
    return text + "</config>\n";
}

class JigsawFixture : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Gamecore::Puzzles::Jigsaw::Model> makeJigsaw(const Layout& layout = {})
    {
        return makeJigsawFromText(configText(layout));
    }

    std::unique_ptr<Gamecore::Puzzles::Jigsaw::Model> makeJigsawFromText(const std::string& text)
    {
        // The file has to be there first, because the model loads its configuration while it is
        // being built.
        folder_.write(configPath, text);
        return std::make_unique<Gamecore::Puzzles::Jigsaw::Model>(game_->model, std::nullopt);
    }

    std::vector<std::string> errors() const { return log_.messagesAtLevel(LogLevel::Error); }
};
}
