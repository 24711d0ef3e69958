#include "engine/mesh_vertex_data.h"

#include "logger/logger.h"
#include "serialize/serialize_containers.h"

#include <sys/types.h>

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
}

void MeshVertexData::setFormat(uint32_t flags, uint32_t numTexChannels)
{
    format_ = flags;
    texChannels_.resize(numTexChannels);
    setNumVertices(getNumVertices());
}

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

void MeshVertexData::setTexChannelDimensions(uint32_t channel, uint32_t dims)
{
    ORB_CHECK(channel < (uint)texChannels_.size());
    if (channel >= texChannels_.size())
        return;
    texChannels_[channel].dimensions_ = dims;
    texChannels_[channel].coords_.resize(size_t(getNumVertices()) * dims);
}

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
