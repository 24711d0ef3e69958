#pragma once

#include "gamecore/model.h"

namespace Gamecore
{
// The product's model: its locations are the product's. It adds nothing to
// the record yet.
class SpecModel : public Model
{
public:
    SpecModel(std::string rootPath, int edition);
};
}
