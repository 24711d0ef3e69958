/*
 * Implements the curve blocks, one with a single track and one with a track per vector component.
 * Both read and write their curves as child elements, and on export build a function from the
 * curves and the source connected to input 0, then register it as output 0.
 */
#include "engine/common/particles_layout/block_function_interp_track.h"

#include "engine/internals/distribution/distribution_xml.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function_interp_track.h"
#include "engine/internals/particle/particle_function_interp_track3.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace
{
// Indexed in step with tracks_, so index 0 is "trackX" in both save and load; changing the order
// would swap components in existing files.
constexpr const char* kTrackNames[3] = {"trackX", "trackY", "trackZ"};
}

BlockFunctionInterpTrack::BlockFunctionInterpTrack() : BlockFunction(kTypeName)
{
    addTypedInput<float>(L"x", false);
    addTypedOutput<float>(L"y", true);
}

void BlockFunctionInterpTrack::save(TiXmlElement& element) const
{
    BlockFunction::save(element);
    saveInterpTrack(track_, TiXmlExt::addChildElement(&element, "track"));
}

void BlockFunctionInterpTrack::load(const TiXmlElement& element)
{
    BlockFunction::load(element);
    track_ = loadInterpTrack(TiXmlExt::getFirstChildChecked(&element, "track"));
}

std::unique_ptr<ParticleFunction> BlockFunctionInterpTrack::exportTo(ParticlesLayoutExporter& exporter)
{
    // The function keeps the address of the upstream source, so that source must outlive it. The
    // source is fetched before this block's own output is registered.
    auto function = std::make_unique<ParticleFunctionInterpTrack>(track_, &exporter.getOutput<float>(getInput(0)));
    exporter.setOutput<float>(getOutput(0), *function);
    return function;
}

BlockFunctionInterpTrack3::BlockFunctionInterpTrack3() : BlockFunction(kTypeName)
{
    addTypedInput<float>(L"x", false);
    addTypedOutput<Vector3>(L"v", true);
}

void BlockFunctionInterpTrack3::save(TiXmlElement& element) const
{
    BlockFunction::save(element);
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        saveInterpTrack(tracks_[i], TiXmlExt::addChildElement(&element, kTrackNames[i]));
}

void BlockFunctionInterpTrack3::load(const TiXmlElement& element)
{
    BlockFunction::load(element);
    // Loaded into a local array so that a failure on "trackZ" discards the new X and Y as well,
    // and the block never mixes old and new curves.
    std::array<Interp::Track, 3> loaded;
    for (std::size_t i = 0; i < loaded.size(); ++i)
        loaded[i] = loadInterpTrack(TiXmlExt::getFirstChildChecked(&element, kTrackNames[i]));
    tracks_ = std::move(loaded);
}

std::unique_ptr<ParticleFunction> BlockFunctionInterpTrack3::exportTo(ParticlesLayoutExporter& exporter)
{
    // The tracks go in as x, y, z, and one float input drives all three.
    auto function = std::make_unique<ParticleFunctionInterpTrack3>(tracks_[0], tracks_[1], tracks_[2],
                                                                   &exporter.getOutput<float>(getInput(0)));
    exporter.setOutput<Vector3>(getOutput(0), *function);
    return function;
}
