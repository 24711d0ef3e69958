#pragma once

#include "engine/common/particles_layout/block_families.h"

#include <string>

// "Constructor": what each particle looks like. Inputs 0 "position", 1
// "size", 2 "rgb" (vectors), 3 "alpha", 4 "rotation" (floats); the settings
// name the texture, its grid of cells and the material. The render exporter
// reads them; the block itself exports nothing.
class BlockConstructorGeneric : public BlockConstructor
{
public:
    static constexpr const wchar_t* kTypeName = L"Constructor";
    // Cell counts are kept in 8 bits by the texture-cell draw.
    static constexpr unsigned kMaxTiles = 255;

    enum InputIndex
    {
        Position = 0,
        Size = 1,
        Rgb = 2,
        Alpha = 3,
        Rotation = 4,
    };

    BlockConstructorGeneric();

    // After the position: "slice_tex" ("x", "y"), "texture" and "material"
    // ("src"), all required. Cell counts of 0 or above 255 are refused with
    // a logged error.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    void exportTo(ParticlesLayoutExporter& exporter) override;

    unsigned tileColumns() const { return tileColumns_; }
    unsigned tileRows() const { return tileRows_; }

    // The sources narrowed to bytes, without the extension of their last component.
    std::string textureName() const;
    std::string materialName() const;

private:
    unsigned tileColumns_ = 4;
    unsigned tileRows_ = 4;
    std::wstring textureSource_ = L"default";
    std::wstring materialSource_ = L"default";
};
