/*
 * Stores a mesh's vertices as parallel arrays, one for each kind of data, with the positions
 * deciding how many vertices there are. The format flags say which optional arrays may be used,
 * while the number of texture channels is given separately. The code filling the data sets the
 * weight count before sizing the arrays, then writes through the pointer getters. Those pointers
 * lead straight into the vectors, so resizing the arrays can leave earlier pointers dangling.
 */
#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"

#include <cstdint>
#include <vector>

// Per-vertex arrays of a mesh. Which optional arrays exist is decided by the
// format flags; an array whose flag is clear stays empty.
class MeshVertexData : public Serializable
{
public:
    // Each flag is a bit of its own, so they combine with |: a format of 5 means normals and blend
    // weights, without colours or extra vectors.
    enum FormatFlags : uint32_t
    {
        VF_Normals = 1,
        VF_Colours = 2,
        VF_BlendWeights = 4,
        VF_ExtraVectors = 8,
    };

    class TexChannel final : public Serializable
    {
    public:
        void serialize(SerializeArchive& arc) override;

        // A flat list with dimensions_ floats for each vertex: 100 vertices with two dimensions
        // take 200 floats.
        std::vector<float> coords_;
        uint32_t dimensions_ = 0;
    };

    void serialize(SerializeArchive& arc) override;

    void setFormat(uint32_t flags, uint32_t numTexChannels);
    uint32_t getFormat() const { return format_; }
    void setNumVertices(uint32_t n);
    uint32_t getNumVertices() const { return static_cast<uint32_t>(positions_.size()); }

    uint32_t getNumWeights() const { return numWeights_; }
    // Set by the code that fills the data, before it sizes the arrays.
    void setNumWeights(uint32_t numWeights) { numWeights_ = numWeights; }

    Vector3* getPositions() { return positions_.empty() ? nullptr : positions_.data(); }
    const Vector3* getPositions() const { return positions_.empty() ? nullptr : positions_.data(); }
    Vector3* getNormals() { return flagged(VF_Normals, normals_); }
    const Vector3* getNormals() const { return flagged(VF_Normals, normals_); }
    uint32_t* getColours() { return flagged(VF_Colours, colours_); }
    const uint32_t* getColours() const { return flagged(VF_Colours, colours_); }
    // Weights and bone indices share one flag, but each getter also checks its own array, so test
    // both pointers before use.
    float* getWeights() { return flagged(VF_BlendWeights, weights_); }
    const float* getWeights() const { return flagged(VF_BlendWeights, weights_); }
    uint32_t* getBoneIndices() { return flagged(VF_BlendWeights, boneIndices_); }
    const uint32_t* getBoneIndices() const { return flagged(VF_BlendWeights, boneIndices_); }
    Vector3* getExtraVectorsA() { return flagged(VF_ExtraVectors, extraA_); }
    const Vector3* getExtraVectorsA() const { return flagged(VF_ExtraVectors, extraA_); }
    Vector3* getExtraVectorsB() { return flagged(VF_ExtraVectors, extraB_); }
    const Vector3* getExtraVectorsB() const { return flagged(VF_ExtraVectors, extraB_); }
    Vector3* getExtraVectorsC() { return flagged(VF_ExtraVectors, extraC_); }
    const Vector3* getExtraVectorsC() const { return flagged(VF_ExtraVectors, extraC_); }
    const std::vector<uint8_t>& getExtraBytes() const { return extraBytes_; }

    uint32_t getNumTexChannels() const { return static_cast<uint32_t>(texChannels_.size()); }
    uint32_t getTexChannelDimensions(uint32_t channel) const;
    void setTexChannelDimensions(uint32_t channel, uint32_t dims);
    float* getTexChannelCoords(uint32_t channel);
    const float* getTexChannelCoords(uint32_t channel) const;

private:
    template <typename T>
    T* flagged(uint32_t flag, std::vector<T>& v)
    {
        // Both tests matter. The flag hides an array that still has content after its bit is
        // cleared, and the empty check is needed because data() of an empty vector is not
        // guaranteed to be null.
        return (format_ & flag) && !v.empty() ? v.data() : nullptr;
    }
    template <typename T>
    const T* flagged(uint32_t flag, const std::vector<T>& v) const
    {
        return (format_ & flag) && !v.empty() ? v.data() : nullptr;
    }
    // Stricter than the extra vector getters, which do not look at the texture channels: with
    // format 8 and no channel this is false whatever the arrays hold.
    bool hasExtraVectors() const { return (format_ & VF_ExtraVectors) && !texChannels_.empty(); }
    // Throws SerializeUtils::Exception (logged) for arrays that drawing cannot read.
    void checkLoaded() const;

    // Its size is the vertex count returned by getNumVertices, so the other arrays have to be kept
    // in step with it.
    std::vector<Vector3> positions_;
    std::vector<uint32_t> boneIndices_;
    std::vector<Vector3> normals_;
    std::vector<uint32_t> colours_;
    std::vector<float> weights_;
    uint32_t numWeights_ = 0;
    std::vector<TexChannel> texChannels_;
    std::vector<Vector3> extraA_;
    std::vector<Vector3> extraB_;
    std::vector<Vector3> extraC_;
    std::vector<uint8_t> extraBytes_;
    // Starts with no flags set, so the getters for optional arrays return null until a format is
    // set or loaded.
    uint32_t format_ = 0;
};
