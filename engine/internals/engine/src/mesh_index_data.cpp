/*
 * Holds a mesh's indices in one array; setIndices replaces the earlier contents with a copy.
 */
#include "engine/internals/engine/mesh_index_data.h"

#include "engine/internals/serialize/serialize_containers.h"

void MeshIndexData::serialize(SerializeArchive& arc)
{
    serializePlainContainer(arc, indices_);
}

void MeshIndexData::setIndices(const uint32_t* source, uint32_t count)
{
    indices_.assign(source, source + count);
}
