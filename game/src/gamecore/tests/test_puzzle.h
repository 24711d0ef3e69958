#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_model.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/lexical_cast.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GamecoreTest
{
inline const std::string testPuzzleConfigPath = "/minigames/test_puzzle/config.xml";

// A mini-game of one own setting, the required "dial"/"value", and one
// saved field, a position that starts at the dial's value; it is solved at
// position 0. What happens to it is written to one shared journal. An
// optional "lexical"/"value" replaces the dial through a conversion that
// throws a standard exception.
class TestPuzzleConfig : public Gamecore::PuzzleConfig
{
public:
    static constexpr const char* folderName = "test_puzzle";

    TestPuzzleConfig(Gamecore::PuzzleModel& model, const std::optional<std::string>& path,
                     std::vector<std::string>& journal)
        : PuzzleConfig(model), journal_(journal)
    {
        loadConfig(path ? *path : defaultPath(folderName), false);
    }

    std::int32_t dial = 0;

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/) override
    {
        dial = TiXmlExt::readAttrChecked<std::int32_t>(TiXmlExt::getFirstChildChecked(&root, "dial"), "value");
        if (const TiXmlElement* lexical = root.FirstChildElement("lexical"))
            dial = boost::lexical_cast<std::int32_t>(TiXmlExt::attributeTextChecked(lexical, "value"));
        journal_.emplace_back("read dial");
    }

    void clearImpl() override
    {
        dial = 0;
        journal_.emplace_back("clear");
    }

private:
    std::vector<std::string>& journal_;
};

class TestPuzzleModel : public Gamecore::PuzzleModel
{
public:
    TestPuzzleModel(Gamecore::Model& owner, const std::optional<std::string>& configPath)
        : PuzzleModel(owner), config_(*this, configPath, journal)
    {
        reset();
    }

    bool isSolved() const override { return position == 0; }
    bool isSkipAllowed() const override { return true; }
    void skip() override { position = 0; }
    TestPuzzleConfig& getConfig() override { return config_; }
    // With checksRecord, a position fits from 0 to the dial.
    bool fitsConfig() const override { return !checksRecord || (position >= 0 && position <= config_.dial); }

    // Declared before the configuration, which writes to it while built.
    std::vector<std::string> journal;
    std::int32_t position = -1;
    bool checksRecord = false;

protected:
    void serializeImpl(SerializeArchive& arc) override { arc % position; }
    void resetImpl() override
    {
        position = config_.dial;
        journal.emplace_back("resetImpl");
    }
    void onFinish() override { journal.emplace_back("onFinish"); }

private:
    TestPuzzleConfig config_;
};

// Writes "told" to the model's journal on every reload it hears.
class JournalingListener : public Gamecore::MinigameReloadCallback
{
public:
    explicit JournalingListener(TestPuzzleModel& model, std::string name = "told")
        : model_(model), name_(std::move(name))
    {
    }

    void onMinigameReload() override
    {
        model_.journal.push_back(name_);
        if (onReload)
            onReload();
    }

    std::function<void()> onReload;

private:
    TestPuzzleModel& model_;
    std::string name_;
};
}
