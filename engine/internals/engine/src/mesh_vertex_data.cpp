/*
 * Stores vertices as parallel arrays: positions, which set the vertex count, and optional ones for
 * the other attributes. The format flags and texture channels decide which arrays exist, and
 * setNumVertices sizes them all to match. Loading fills the arrays straight from the record,
 * bypassing that sizing, so the result is checked before use. A record that fails is logged and
 * refused with an exception.
 */
#include "engine/internals/engine/mesh_vertex_data.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/serialize_utils.h"

#include <sys/types.h>

namespace
{
// A vertex carries at most this many coordinate sets: the texture channels,
// then the three extra vectors.
constexpr size_t kMaxCoordinateSets = 8;

// An optional array is absent or holds exactly its values for every vertex.
template <typename T>
bool fitsVertices(const std::vector<T>& values, size_t expected)
{
    return values.empty() || values.size() == expected;
}

[[noreturn]] void rejectRecord(const char* reason)
{
    // The reason is logged here because the exception carries none.
    ORB_LOG_ERROR("MeshVertexData::serialize - %s", reason);
    throw SerializeUtils::Exception();
}
} // namespace

void MeshVertexData::TexChannel::serialize(SerializeArchive& arc)
{
    serializePlainContainer(arc, coords_);
    arc % dimensions_;
}

void MeshVertexData::serialize(SerializeArchive& arc)
{
    serializePlainContainer(arc, positions_);
    serializePlainContainer(arc, boneIndices_);
    serializePlainContainer(arc, normals_);
    serializePlainContainer(arc, colours_);
    serializePlainContainer(arc, weights_);
    arc % numWeights_;
    serializePlainContainer(arc, texChannels_);
    serializePlainContainer(arc, extraA_);
    serializePlainContainer(arc, extraB_);
    serializePlainContainer(arc, extraC_);
    serializePlainContainer(arc, extraBytes_);
    arc % format_;
    if (arc.isLoading())
        checkLoaded();
}

// Drawing reads every present array for every vertex, so a loaded record
// whose arrays do not fit its vertex count is refused.
void MeshVertexData::checkLoaded() const
{
    const size_t n = positions_.size();
    if (!fitsVertices(boneIndices_, n) || !fitsVertices(normals_, n) || !fitsVertices(colours_, n) ||
        !fitsVertices(extraA_, n) || !fitsVertices(extraB_, n) || !fitsVertices(extraC_, n) ||
        !fitsVertices(extraBytes_, n))
        rejectRecord("a vertex array does not match the vertex count");
    // Weights are stored flat, numWeights_ to a vertex: 10 vertices with 3 weights need 30 values.
    // A positive weight count with vertices but no weights is also refused.
    if (!fitsVertices(weights_, n * size_t(numWeights_)) || (n > 0 && numWeights_ > 0 && !getWeights()))
        rejectRecord("the blend weights do not match the vertex count");
    for (const TexChannel& channel : texChannels_)
    {
        // The range is checked before the size, so the product below uses a count from 1 to 4.
        if (channel.dimensions_ < 1 || channel.dimensions_ > 4)
            rejectRecord("a texture channel has other than 1 to 4 dimensions");
        if (channel.coords_.size() != n * channel.dimensions_)
            rejectRecord("texture coordinates do not match the vertex count");
    }
    const bool extras = getExtraVectorsA() || getExtraVectorsB() || getExtraVectorsC();
    // The extra vectors count as three sets even if just one is present: 5 channels with extras
    // make 8 and pass, 6 make 9 and fail.
    if (texChannels_.size() + (extras ? 3 : 0) > kMaxCoordinateSets)
        rejectRecord("more coordinate sets than a vertex can carry");
}

void MeshVertexData::setFormat(uint32_t flags, uint32_t numTexChannels)
{
    format_ = flags;
    texChannels_.resize(numTexChannels);
    // Runs last because it sizes the arrays from the flags and channels just stored. The vertex
    // count itself stays the same.
    setNumVertices(getNumVertices());
}

// Brings every array to n vertices. Existing values up to the new size stay, new positions are
// zero, and arrays the format lacks are emptied. Pointers taken from the arrays earlier may no
// longer be valid.
void MeshVertexData::setNumVertices(uint32_t n)
{
    const auto sizeIf = [n](bool present, auto& array, size_t perVertex = 1) {
        if (present)
            array.resize(n * perVertex);
        else
            array.clear();
    };
    positions_.resize(n, Vector3(0.0f, 0.0f, 0.0f));
    sizeIf(format_ & VF_Normals, normals_);
    sizeIf(format_ & VF_Colours, colours_);
    sizeIf(format_ & VF_BlendWeights, boneIndices_);
    sizeIf(format_ & VF_BlendWeights, weights_, numWeights_);
    for (TexChannel& channel : texChannels_)
        channel.coords_.resize(size_t(n) * channel.dimensions_);
    const bool extra = hasExtraVectors();
    sizeIf(extra, extraA_);
    sizeIf(extra, extraB_);
    sizeIf(extra, extraC_);
    sizeIf(extra, extraBytes_);
}

uint32_t MeshVertexData::getTexChannelDimensions(uint32_t channel) const
{
    ORB_CHECK(channel < (uint)texChannels_.size());
    if (channel >= texChannels_.size())
        return 0;
    return texChannels_[channel].dimensions_;
}

// Resizes the channel without rearranging it. Going from 2 to 3 dimensions with 3 vertices grows 6
// floats to 9, but the second vertex now starts at float 3 instead of 2, so coordinates should be
// written after this call.
void MeshVertexData::setTexChannelDimensions(uint32_t channel, uint32_t dims)
{
    ORB_CHECK(channel < (uint)texChannels_.size());
    if (channel >= texChannels_.size())
        return;
    texChannels_[channel].dimensions_ = dims;
    texChannels_[channel].coords_.resize(size_t(getNumVertices()) * dims);
}

// Vertex v starts at v times the channel's dimensions. The pointer lasts until the channel is next
// resized.
float* MeshVertexData::getTexChannelCoords(uint32_t channel)
{
    ORB_CHECK(channel < (uint)texChannels_.size());
    if (channel >= texChannels_.size())
        return nullptr;
    return texChannels_[channel].coords_.data();
}

const float* MeshVertexData::getTexChannelCoords(uint32_t channel) const
{
    ORB_CHECK(channel < (uint)texChannels_.size());
    if (channel >= texChannels_.size())
        return nullptr;
    return texChannels_[channel].coords_.data();
}
