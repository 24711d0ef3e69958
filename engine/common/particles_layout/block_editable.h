#pragma once

#include "engine/common/blox/block.h"
#include "engine/common/blox/connector_typed.h"

#include <memory>
#include <string>

class TiXmlElement;

// A block of a particle layout: it saves itself into its layout element,
// loads itself back and (through its kind's base) exports itself into the
// runtime objects of an emitter.
class BlockEditable : public Blox::Block
{
public:
    // The parameter's name for parameter blocks, the type's display name for the others.
    const std::wstring& caption() const { return caption_; }
    void setCaption(std::wstring caption) { caption_ = std::move(caption); }

    // Each writes or reads the child "position" with the editor coordinates;
    // blocks with content of their own extend them. load throws the checked
    // readers' exceptions (after they log) for missing or bad data.
    virtual void save(TiXmlElement& element) const;
    virtual void load(const TiXmlElement& element);

protected:
    explicit BlockEditable(std::wstring caption = {}) : caption_(std::move(caption)) {}

    template <class T>
    Blox::InputTyped<T>& addTypedInput(std::wstring name, bool multipleConnections)
    {
        return addInput(std::make_unique<Blox::InputTyped<T>>(*this, std::move(name), multipleConnections));
    }
    template <class T>
    Blox::OutputTyped<T>& addTypedOutput(std::wstring name, bool multipleConnections)
    {
        return addOutput(std::make_unique<Blox::OutputTyped<T>>(*this, std::move(name), multipleConnections));
    }

private:
    std::wstring caption_;
};
