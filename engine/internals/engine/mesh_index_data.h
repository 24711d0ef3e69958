#pragma once

#include "engine/internals/serialize/serializable.h"

#include <cstdint>
#include <vector>

// The index list of a mesh; the device copy is narrowed to 16 bits when the
// mesh is small enough.
class MeshIndexData : public Serializable
{
public:
    void serialize(SerializeArchive& arc) override;

    void setIndices(const uint32_t* source, uint32_t count);
    uint32_t* getIndices() { return indices_.empty() ? nullptr : indices_.data(); }
    const uint32_t* getIndices() const { return indices_.empty() ? nullptr : indices_.data(); }
    uint32_t getNumIndices() const { return static_cast<uint32_t>(indices_.size()); }
    bool operator==(const MeshIndexData& other) const { return indices_ == other.indices_; }

private:
    std::vector<uint32_t> indices_;
};
