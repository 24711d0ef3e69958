#pragma once

#include "engine/common/particles_layout/block_families.h"

#include "engine/internals/interp/track.h"

#include <array>

// "InterpTrack": a curve evaluated at input "x", output "y". Exported
// functions get their own copy of the curve.
class BlockFunctionInterpTrack : public BlockFunction
{
public:
    static constexpr const wchar_t* kTypeName = L"InterpTrack";

    BlockFunctionInterpTrack();

    // After the position: the child "track", required.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override;

    const Interp::Track& track() const { return track_; }

private:
    Interp::Track track_;
};

// "InterpTrack3": three curves evaluated at input "x", output the vector "v".
class BlockFunctionInterpTrack3 : public BlockFunction
{
public:
    static constexpr const wchar_t* kTypeName = L"InterpTrack3";

    BlockFunctionInterpTrack3();

    // After the position: "trackX", "trackY" and "trackZ", all required.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override;

    const std::array<Interp::Track, 3>& tracks() const { return tracks_; }

private:
    std::array<Interp::Track, 3> tracks_;
};
