#include "spec/gamecore/spec_model.h"

#include "spec/gamecore/location.h"

namespace Gamecore
{
SpecModel::SpecModel(std::string rootPath, int edition)
    : Model(std::move(rootPath), edition,
            [](const std::string& path, Model& model) { return std::make_unique<Location>(path, model); })
{
}
}
