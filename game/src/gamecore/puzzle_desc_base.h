#pragma once

#include <boost/intrusive/list.hpp>
#include <boost/noncopyable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Gamecore
{
class Model;
class PuzzleModel;

// The registration of one mini-game model under its registry name, the
// type that location files give. Each mini-game defines one at namespace
// scope; registrations are made before main and only read afterwards.
class PuzzleDescBase
    : private boost::noncopyable,
      public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>
{
public:
    // Links itself in front of the registrations built before it.
    explicit PuzzleDescBase(std::string name);
    virtual ~PuzzleDescBase() = default;

    // A new model of this mini-game; without a path its configuration reads
    // its default file.
    virtual std::unique_ptr<PuzzleModel> createModel(Model& owner,
                                                     const std::optional<std::string>& configPath) const = 0;

    const std::string& getName() const { return name_; }

    // The registration of that name built last, or none.
    static const PuzzleDescBase* find(std::string_view name);

private:
    using List = boost::intrusive::list<PuzzleDescBase, boost::intrusive::constant_time_size<false>>;
    static List& registrations();

    std::string name_;
};
}
