/*
 * Destroys inputs before outputs; member order alone would do the reverse.
 */
#include "engine/common/blox/block.h"

namespace Blox
{
Block::~Block()
{
    inputs_.clear();
    outputs_.clear();
}
}
