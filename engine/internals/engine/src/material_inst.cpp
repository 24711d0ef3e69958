/*
 * Clones an instance onto the same material, then assigns its parameters across.
 */
#include "engine/internals/engine/material_inst.h"

boost::intrusive_ptr<MaterialInst> MaterialInst::clone() const
{
    boost::intrusive_ptr<MaterialInst> copy = new MaterialInst(*material_);
    copy->params_ = params_;
    return copy;
}
