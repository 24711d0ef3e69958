/*
 * Puts off creating a named texture until get() is first called; later calls return the same one.
 */
#include "engine/internals/engine/render_target_on_demand.h"

#include "engine/internals/engine/texture_man.h"

RenderTargetOnDemand::RenderTargetOnDemand(std::string name, TextureFormat format)
    : name_(std::move(name)), format_(format)
{
}

Texture& RenderTargetOnDemand::get()
{
    if (!texture_)
        texture_ = TextureMan::instance()->createPlainTexture(name_, format_);
    return *texture_;
}
