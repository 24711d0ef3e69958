#pragma once

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>

// A user's instance of a material with parameters of its own.
class MaterialInst : public virtual IntrusivePtrBase
{
public:
    explicit MaterialInst(Material& material) : material_(&material) {}

    MaterialParams& getParams() { return params_; }
    const MaterialParams& getParams() const { return params_; }
    Material* getMaterial() const { return material_.get(); }
    // Keeps the parameters; only how they are drawn changes.
    void setMaterial(Material& material) { material_ = &material; }

    // A copy of the parameters (sharing their texture instances) on the same material.
    boost::intrusive_ptr<MaterialInst> clone() const;

private:
    MaterialParams params_;
    boost::intrusive_ptr<Material> material_;
};

using MaterialInstPtr = boost::intrusive_ptr<MaterialInst>;
