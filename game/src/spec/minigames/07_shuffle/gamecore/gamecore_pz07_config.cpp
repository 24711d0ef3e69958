/*
 * Reads the shuffle's settings from XML into the field, the figure types, the figures and the
 * solutions. The sections build on each other: a figure points at its type, and a solution turns a
 * figure's name into its number. A missing required element or attribute fails the load, while a
 * figure of unknown type or a solution for an unknown figure is just left out.
 */
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <typeinfo>

namespace Gamecore::Puzzles::Shuffle
{
namespace
{
// Text that is no grid fails the load like any bad attribute.
Cells readCells(const TiXmlElement& parent)
{
    const TiXmlElement& element = TiXmlExt::getFirstChildChecked(parent, "cells");
    Cells cells;
    // A refused grid only returns false, so it is turned into an exception here that names the
    // element and its attribute.
    if (!cells.load(TiXmlExt::attributeTextChecked(&element, "data")))
        throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(&element), "data");
    return cells;
}

FigurePos readPlacement(const TiXmlElement& parent)
{
    const TiXmlElement& placement = TiXmlExt::getFirstChildChecked(parent, "placement");
    return {TiXmlExt::readAttrChecked<int>(placement, "x"), TiXmlExt::readAttrChecked<int>(placement, "y")};
}

std::string readPath(const TiXmlElement& element, const std::string& path)
{
    // The path is resolved against the config's own location: the tests write "resources/key.png"
    // and keep that picture under minigames/fixture/resources.
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&element, "src"), path);
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // Without a path from the caller, the default one for this minigame's folder is used.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

std::optional<std::size_t> Config::findSolution(std::int32_t i) const
{
    // readSolutions keeps at most one solution for a figure, so the first match is the only one.
    // It also calls this while the list is still growing.
    const auto found = std::find_if(solutions_.begin(), solutions_.end(),
                                    [i](const SolutionDesc& solution) { return solution.figure == i; });
    if (found == solutions_.end())
        return std::nullopt;
    return std::size_t(found - solutions_.begin());
}

// The readers append to the lists, so anything left here would stay in front of the next load's
// figures and shift their numbers.
void Config::clearImpl()
{
    cellWidth_ = 0;
    cellHeight_ = 0;
    fieldPosition_ = Vector3();
    shadowOffset_ = Vector3();
    fieldCells_ = Cells();
    // Figures hold pointers into figureTypes_, so they go before the types do.
    figures_.clear();
    figureTypes_.clear();
    solutions_.clear();
    figuresZ_ = 0.0f;
    fadeDelay_ = 0.0f;
    fadeDuration_ = 1.0f;
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& field = TiXmlExt::getFirstChildChecked(root, "field");
    fieldPosition_ = TiXmlExt::readPositionChecked(TiXmlExt::getFirstChildChecked(&field, "position"));
    const TiXmlElement& cellSize = TiXmlExt::getFirstChildChecked(field, "cell_size");
    cellWidth_ = TiXmlExt::readAttrChecked<unsigned int>(cellSize, "width");
    cellHeight_ = TiXmlExt::readAttrChecked<unsigned int>(cellSize, "height");
    fieldCells_ = readCells(field);

    // The order is needed: readFigures looks types up, and readSolutions looks figures up.
    readFigureTypes(TiXmlExt::getFirstChildChecked(root, "figure_types"), path);
    readFigures(TiXmlExt::getFirstChildChecked(root, "figures"), path);
    readSolutions(TiXmlExt::getFirstChildChecked(root, "solutions"));

    // The offset is optional; without the element the value set by clearImpl stays.
    if (const TiXmlElement* offset = root.FirstChildElement("figure_shadow_offset"))
        shadowOffset_ = TiXmlExt::readPositionChecked(offset);
}

void Config::readFigureTypes(const TiXmlElement& types, const std::string& path)
{
    for (const TiXmlElement* type = types.FirstChildElement("type"); type; type = type->NextSiblingElement("type"))
    {
        FigureType read;
        const std::string name = TiXmlExt::readAttrChecked<std::string>(type, "name");
        read.cells = readCells(*type);
        // The first texture is required, and further ones are taken in the order written.
        for (const TiXmlElement* texture = TiXmlExt::getFirstChildChecked(type, "texture"); texture;
             texture = texture->NextSiblingElement("texture"))
            read.textures.push_back(readPath(*texture, path));
        if (const TiXmlElement* shadow = type->FirstChildElement("shadow"))
            read.shadow = readPath(*shadow, path);
        const TiXmlElement& hintOffset = TiXmlExt::getFirstChildChecked(*type, "hint_offset");
        read.hintOffset =
            Vector2(TiXmlExt::readFloatChecked(hintOffset, "x"), TiXmlExt::readFloatChecked(hintOffset, "y"));
        // A repeated name replaces the earlier type. No figure points at it yet, as figures are
        // read afterwards.
        figureTypes_[name] = std::move(read);
    }
}

void Config::readFigures(const TiXmlElement& figures, const std::string& path)
{
    figuresZ_ = TiXmlExt::readFloatChecked(figures, "z");
    fadeDelay_ = TiXmlExt::readFloatChecked(figures, "fade_delay");
    fadeDuration_ = TiXmlExt::readFloatChecked(figures, "fade_duration");
    for (const TiXmlElement* figure = figures.FirstChildElement("figure"); figure;
         figure = figure->NextSiblingElement("figure"))
    {
        const FigurePos placement = readPlacement(*figure);
        const std::string typeName = TiXmlExt::readAttrChecked<std::string>(figure, "type");
        const auto type = figureTypes_.find(typeName);
        // A figure left out takes no number, so those after it move down: if the second of three
        // is dropped, the third becomes number 1.
        if (type == figureTypes_.end())
        {
            ORB_LOG_ERROR("%s::loadFigure: Can't find figure type %s for figure with pos {%i, %i} in %s",
                          boost::core::demangle(typeid(*this).name()).c_str(), typeName.c_str(), placement.x,
                          placement.y, path.c_str());
            continue;
        }
        // The pointer refers to the entry in figureTypes_, which must not be changed while figures
        // exist. The name is optional and is empty when absent.
        figures_.push_back({TiXmlExt::readAttr<std::string>(figure, "name", std::string()), &type->second, placement});
    }
}

void Config::readSolutions(const TiXmlElement& solutions)
{
    for (const TiXmlElement* solution = solutions.FirstChildElement("solution"); solution;
         solution = solution->NextSiblingElement("solution"))
    {
        const FigurePos placement = readPlacement(*solution);
        const std::string figureName = TiXmlExt::readAttrChecked<std::string>(solution, "figure_name");
        // If several figures share a name, the first one listed gets the solution.
        const auto figure = std::find_if(figures_.begin(), figures_.end(),
                                         [&](const FigureDesc& desc) { return desc.name == figureName; });
        // This is passed over without a log line, and isSolved then does not wait for it.
        if (figure == figures_.end())
            continue;
        // The index in figures_ is the number the model uses for the figure's position and on the
        // board.
        const auto number = std::int32_t(figure - figures_.begin());
        // A figure can stand on one cell only: a second solution for it could never hold.
        if (findSolution(number))
        {
            ORB_LOG_WARNING("a second solution for figure \"%s\" is dropped", figureName.c_str());
            continue;
        }
        solutions_.push_back({figureName, number, placement});
    }
}
}
