#pragma once

#include "engine/common/particles_layout/block_families.h"

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/math/vector3.h"

// "Distribution" (float) and "Distribution3" (Vector3): a fresh draw at every
// read. Exported functions share the block's distribution.
template <class T>
class BlockFunctionDistribTyped : public BlockFunction
{
public:
    // After the position: the child "distribution", required.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override;

    const DistributionPtr<T>& distribution() const { return distribution_; }

protected:
    // Fixed at T's zero.
    explicit BlockFunctionDistribTyped(const wchar_t* typeName);

private:
    DistributionPtr<T> distribution_;
};

extern template class BlockFunctionDistribTyped<float>;
extern template class BlockFunctionDistribTyped<Vector3>;

class BlockFunctionDistrib : public BlockFunctionDistribTyped<float>
{
public:
    static constexpr const wchar_t* kTypeName = L"Distribution";
    BlockFunctionDistrib() : BlockFunctionDistribTyped(kTypeName) {}
};

class BlockFunctionDistribVector : public BlockFunctionDistribTyped<Vector3>
{
public:
    static constexpr const wchar_t* kTypeName = L"Distribution3";
    BlockFunctionDistribVector() : BlockFunctionDistribTyped(kTypeName) {}
};
