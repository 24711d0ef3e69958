// The desk round's list shows each target by a picture stretched over the
// list's square cell: that picture, so stretched, keeps the proportions of
// what it stands for on the desk (a long thin ruler stays long and thin).
#include "engine/internals/engine/image_data.h"
#include "engine/internals/engine/image_loader.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path data = ORB_SAMPLE_DATA_DIR;

// A file that cannot be opened gives an empty vector rather than an error, so it is up to the
// callers to notice the missing content.
std::vector<std::uint8_t> readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TiXmlDocument readXml(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = readBytes(file);
    TiXmlDocument document;
    // Parse wants null-terminated text, which the raw bytes are not, so they go through a string
    // first.
    document.Parse(std::string(bytes.begin(), bytes.end()).c_str());
    EXPECT_FALSE(document.Error()) << file;
    return document;
}

// The box of a picture's opaque pixels, right and bottom excluded.
struct Box
{
    // The edges start inside out, so the first box added replaces all four of them. A box that
    // nothing was added to keeps a negative width, which is how the test recognises a picture
    // without opaque pixels.
    double left = 1e9;
    double top = 1e9;
    double right = -1e9;
    double bottom = -1e9;

    // Grows this box to the union of both. Adding an empty box changes nothing, since its edges
    // lose every min and max.
    void add(const Box& other)
    {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct Picture
{
    double width = 0;
    double height = 0;
    Box opaque;
};

// A picture named as the section file names it ("/scenes/…", no extension).
Picture readPicture(const std::string& name)
{
    // The leading slash is cut off because joining an absolute path with "/" would discard the
    // data directory.
    const std::vector<std::uint8_t> file = readBytes(data / (name.substr(1) + ".png"));
    ImageData image;
    Picture picture;
    // The size check proves four bytes per pixel, which the alpha lookup below relies on to stay
    // inside the buffer.
    if (!ImageLoader::loadPNG(file.data(), file.size(), image) || image.dataSize != image.width * image.height * 4)
    {
        ADD_FAILURE() << name << " is no picture with alpha";
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    // A pixel counts as opaque from alpha 128 up. It covers x to x + 1, so a single pixel at (3,
    // 5) gives the box 3, 5, 4, 6 with width and height 1.
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (image.data[(y * image.width + x) * 4 + 3] > 127)
                picture.opaque.add({double(x), double(y), double(x + 1), double(y + 1)});
    return picture;
}

// A piece's picture as it lies on the desk, in desk coordinates.
Box pieceOnDesk(const TiXmlElement& piece)
{
    const TiXmlElement* texture = piece.FirstChildElement("texture");
    const TiXmlElement* position = piece.FirstChildElement("position");
    if (!texture || !position || !texture->Attribute("src"))
    {
        ADD_FAILURE() << "a piece without texture or position";
        return {};
    }
    Box box = readPicture(std::string(texture->Attribute("src")) + "_scene").opaque;
    // An attribute that is absent leaves its variable untouched, so a missing coordinate counts as
    // 0.
    double x = 0;
    double y = 0;
    position->QueryDoubleAttribute("x", &x);
    position->QueryDoubleAttribute("y", &y);
    return {box.left + x, box.top + y, box.right + x, box.bottom + y};
}

struct Target
{
    std::string id;
    std::string listPicture;
    Box onDesk;
};

// An "object", a "complex_object" of pieces, or an "include_object" naming a file that holds one.
Target targetOf(const TiXmlElement& element)
{
    if (element.ValueStr() == "include_object")
    {
        // The document has to stay alive through the recursive call, which reads its elements. The
        // returned target holds copies of the strings and so outlives it.
        const TiXmlDocument included = readXml(data / std::string(element.Attribute("src")).substr(1));
        return targetOf(*included.RootElement());
    }
    // Both attributes must be present, as a string cannot be built from null. The box starts empty
    // so that the pieces of a complex object can be joined into it.
    Target target{element.Attribute("id"), element.Attribute("name"), {}};
    if (element.ValueStr() == "complex_object")
        for (const TiXmlElement* piece = element.FirstChildElement("object"); piece;
             piece = piece->NextSiblingElement("object"))
            target.onDesk.add(pieceOnDesk(*piece));
    else
        target.onDesk = pieceOnDesk(element);
    return target;
}

std::vector<Target> deskTargets()
{
    const TiXmlDocument desk = readXml(data / "scenes/workshop/desk.xml");
    std::vector<Target> targets;
    const TiXmlElement* groups = desk.RootElement()->FirstChildElement("hob")->FirstChildElement("groups");
    for (const TiXmlElement* group = groups->FirstChildElement("group"); group;
         group = group->NextSiblingElement("group"))
        for (const TiXmlElement* element = group->FirstChildElement(); element; element = element->NextSiblingElement())
            targets.push_back(targetOf(*element));
    return targets;
}

TEST(DeskListPictures, StretchedOverTheListsCellTheyKeepTheProportionsOfTheirPieces)
{
    const TiXmlDocument templates = readXml(data / "hud/common/hob.tgui");
    const TiXmlElement* size =
        templates.RootElement()->FirstChildElement("target_image_active")->FirstChildElement("size");
    ASSERT_NE(size, nullptr);
    double cellWidth = 0;
    double cellHeight = 0;
    size->QueryDoubleAttribute("width", &cellWidth);
    size->QueryDoubleAttribute("height", &cellHeight);

    const std::vector<Target> targets = deskTargets();
    // Fixing the count keeps the loop below from passing without having checked anything.
    ASSERT_EQ(targets.size(), 8u);
    for (const Target& target : targets)
    {
        SCOPED_TRACE(target.id);
        const Picture list = readPicture(target.listPicture);
        ASSERT_GT(list.opaque.width(), 0.0);
        // The whole picture, transparent margins included, is stretched over the cell, each axis
        // by its own factor. With 100 opaque pixels in a picture 200 wide, a cell 80 wide shows
        // them 40 wide.
        const double shownWidth = list.opaque.width() / list.width * cellWidth;
        const double shownHeight = list.opaque.height() / list.height * cellHeight;
        const double onDesk = target.onDesk.width() / target.onDesk.height();
        // The logarithm makes the limit the same both ways: the shown proportion may be up to 1.25
        // times the desk's or down to 0.8 of it. Shown 60 by 20 against 50 by 20 on the desk gives
        // 3 / 2.5 = 1.2 and passes.
        EXPECT_LT(std::abs(std::log((shownWidth / shownHeight) / onDesk)), std::log(1.25))
            << "shown " << shownWidth << " by " << shownHeight << ", on the desk " << target.onDesk.width() << " by "
            << target.onDesk.height();
        // Proportions alone would also accept a tiny picture, so the longer shown side must reach
        // three quarters of the cell's shorter side, 60 in a cell of 80 by 80.
        EXPECT_GE(std::max(shownWidth, shownHeight), 0.75 * std::min(cellWidth, cellHeight)) << "it fills its cell";
    }
}
}
