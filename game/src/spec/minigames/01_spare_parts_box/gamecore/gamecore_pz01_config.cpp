/*
 * Reads the box's pairs of parts and the final particle's position and path from the configuration
 * XML. The constructor loads the given file or, without one, the default for the folder name;
 * resourceChangedImpl then fills the fields from the parsed root and sends both halves of each
 * pair through readPart. A required element or attribute that is absent ends the reading midway
 * with an exception, so clearing afterwards is what keeps half a list from being used.
 */
#include "game/src/spec/minigames/01_spare_parts_box/gamecore/gamecore_pz01_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gamecore::Puzzles::SparePartsBox
{
namespace
{
// A part's names and the pairs over it. An index outside the pairCount pairs
// of the file is refused, so the play never looks up a pair that is not there.
void readPart(const TiXmlElement& part, int pairCount, std::string& name, std::string& selectedName,
              std::vector<std::int32_t>& coveringPairs)
{
    name = TiXmlExt::readAttrChecked<std::string>(part, "name");
    selectedName = TiXmlExt::readAttrChecked<std::string>(part, "name_selected");
    // The list is optional: without it coveringPairs stays empty, and nothing lies over the part.
    const TiXmlElement* indexes = part.FirstChildElement("top_pairs_indexes");
    if (!indexes)
        return;
    // Present, the list names at least one pair.
    TiXmlExt::getFirstChildChecked(*indexes, "index");
    for (const TiXmlElement* index = indexes->FirstChildElement("index"); index;
         index = index->NextSiblingElement("index"))
    {
        const auto value = TiXmlExt::readAttrChecked<std::int32_t>(index, "value");
        // With three pairs 0 to 2 pass, while 3 and -1 are refused.
        if (value < 0 || value >= pairCount)
        {
            ORB_LOG_ERROR("%s: covering index %d names no pair", TiXmlExt::getElementPath(index).c_str(), value);
            TiXmlExt::throwBadAttribute(index, "value");
        }
        coveringPairs.push_back(value);
    }
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    // A reload fills the same object, so old pairs would otherwise stay in front of the new ones.
    pairs_.clear();
    const TiXmlElement& pairs = TiXmlExt::getFirstChildChecked(root, "pairs");
    // Counted ahead of the loop because a part may name a pair that stands later in the file.
    const int pairCount = TiXmlExt::countChildElements(&pairs, "pair");
    for (const TiXmlElement* pair = pairs.FirstChildElement("pair"); pair; pair = pair->NextSiblingElement("pair"))
    {
        PairConfig read;
        readPart(TiXmlExt::getFirstChildChecked(*pair, "first"), pairCount, read.firstName, read.firstSelectedName,
                 read.firstCoveringPairs);
        readPart(TiXmlExt::getFirstChildChecked(*pair, "second"), pairCount, read.secondName, read.secondSelectedName,
                 read.secondCoveringPairs);
        // Added once both halves are read, so the list holds no half pair.
        pairs_.push_back(std::move(read));
    }

    const TiXmlElement& finalParticle = TiXmlExt::getFirstChildChecked(root, "final_particle");
    const TiXmlElement& position = TiXmlExt::getFirstChildChecked(finalParticle, "position");
    finalParticlePosition_ =
        Vector3(float(TiXmlExt::readIntChecked(position, "x")), float(TiXmlExt::readIntChecked(position, "y")),
                float(TiXmlExt::readIntChecked(position, "z")));
    finalParticlePath_ =
        TiXmlExt::readAttrChecked<std::string>(TiXmlExt::getFirstChildChecked(finalParticle, "path"), "src");
}

void Config::clearImpl()
{
    pairs_.clear();
    finalParticlePosition_ = Vector3();
    finalParticlePath_.clear();
}
}
