/*
 * Owns the single table of localised strings and answers lookups from it. Creating the table
 * parses the file at once: elements below the root get ids made of element names joined by
 * slashes, and StringProvider::create() decides which of them hold a text. A lookup is passed on
 * to the provider of its id, which may move to its next variant, so even reading a string changes
 * state. initialize() has to run before the first lookup and shutdown() after the last.
 */
#include "game/src/localization/string_base.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>
#include <tinyxml.h>

#include <typeinfo>

StringBase* StringBase::self_ = nullptr;

void StringBase::initialize()
{
    // A second call fails the check but keeps the existing table and its variant positions.
    ORB_CHECK(!self_);
    if (!self_)
        self_ = new StringBase();
}

void StringBase::shutdown()
{
    ORB_CHECK(self_);
    delete self_;
    self_ = nullptr;
}

StringBase* StringBase::instance()
{
    ORB_CHECK(self_);
    return self_;
}

StringBase::StringBase()
{
    parse();
}

std::string StringBase::getString(const CrcString& id)
{
    const auto found = providers_.find(id);
    if (found == providers_.end())
    {
        ORB_LOG_ERROR("StringBase::getString(): string \"%s\" not found!!!", id.text.c_str());
        return "<" + id.text + ">";
    }
    return found->second->get();
}

int StringBase::getStringNextIndex(const CrcString& id)
{
    const auto found = providers_.find(id);
    if (found == providers_.end())
    {
        ORB_LOG_ERROR("StringBase::getStringNextIndex(): string \"%s\" not found!!!", id.text.c_str());
        return 0;
    }
    return found->second->getNextIndex();
}

void StringBase::resourceChanged(const std::string& changedFile)
{
    ORB_LOG_WARNING("StringBase: \"%s\" has changed, reloading!", changedFile.c_str());
    parse();
}

void StringBase::parse()
{
    const std::string className = boost::core::demangle(typeid(*this).name());
    LoggerPrefix prefix("%s::parse(\"%s\")", className.c_str(), fileName);
    // Cleared before the file is read, so a failed reload leaves an empty table, not the old
    // texts.
    providers_.clear();

    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(fileName);
    if (!text)
    {
        ORB_LOG_ERROR("%s: could not open file \"%s\"", className.c_str(), fileName);
        return;
    }
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text.get()))
    {
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s", className.c_str(), fileName, document.ErrorDesc());
        return;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root)
    {
        ORB_LOG_ERROR("%s: root XML element not found in \"%s\"", className.c_str(), fileName);
        return;
    }
    addChildren(*root, "");
}

void StringBase::addChildren(const TiXmlElement& parent, const std::string& prefix)
{
    for (const TiXmlElement* element = parent.FirstChildElement(); element; element = element->NextSiblingElement())
    {
        const std::string id = prefix + element->ValueStr();
        if (StringProvider* created = StringProvider::create(*element))
        {
            // Owned before the insertion, so that a provider refused as a duplicate is freed.
            std::shared_ptr<StringProvider> provider(created);
            // emplace() does not overwrite: the first of two equal ids stays.
            if (!providers_.emplace(id, std::move(provider)).second)
                ORB_LOG_WARNING("duplicate string found! id: '%s'", id.c_str());
        }
        // Children are visited even when the element has no text of its own: a "group" without one
        // still leads to "group/inner".
        addChildren(*element, id + "/");
    }
}
