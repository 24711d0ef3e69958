#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>

class Mesh;
class MaterialInst;

// What a mesh component draws: a mesh paired with a material instance.
class MeshInst : public virtual IntrusivePtrBase
{
public:
    MeshInst(Mesh* mesh, MaterialInst* materialInst);
    MeshInst(const MeshInst&) = delete;
    MeshInst& operator=(const MeshInst&) = delete;
    ~MeshInst() override;

    // Same mesh, own copy of the material instance.
    boost::intrusive_ptr<MeshInst> clone() const;

    Mesh* getMesh() const { return mesh_.get(); }
    MaterialInst* getMaterialInst() const { return materialInst_.get(); }
    void setMaterialInst(MaterialInst* materialInst);

private:
    boost::intrusive_ptr<Mesh> mesh_;
    boost::intrusive_ptr<MaterialInst> materialInst_;
};

using MeshInstPtr = boost::intrusive_ptr<MeshInst>;
