/*
 * Fills two parallel lists, words and scripts, from an XML file and finds the script whose word
 * ends the typed text. An entry's word and script share one index, so both lists must grow and be
 * cleared together. Words are stored in lower case and compared exactly, so the typed text has to
 * be in lower case as well.
 */
#include "game/src/fsm/cheat_words.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/externals/rs/typed/resource_name.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace FsmStates
{
namespace
{
// The exception ends in parse(), which catches it and logs again with the owner's name.
const TiXmlElement& rootElement(const TiXmlDocument& document, const char* tag)
{
    const TiXmlElement* root = document.FirstChildElement(tag);
    if (!root)
    {
        ORB_LOG_ERROR("%s: absent tag \"%s\"", TiXmlExt::getElementPath(&document).c_str(), tag);
        throw TiXmlExt::ElementException(TiXmlExt::getElementPath(&document), tag);
    }
    return *root;
}
}

void CheatWords::load(const std::string& path, const std::string& ownerName)
{
    // Clearing before the read means that a file that cannot be opened leaves no words of an
    // earlier one.
    clear();
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path.c_str());
    if (!text)
    {
        ORB_LOG_ERROR("%s: could not open file \"%s\"", ownerName.c_str(), path.c_str());
        return;
    }
    parse(text.get(), path, ownerName);
}

void CheatWords::parse(std::string_view text, const std::string& path, const std::string& ownerName)
{
    clear();
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s", ownerName.c_str(), path.c_str(), document.ErrorDesc());
        return;
    }
    try
    {
        const TiXmlElement& root = rootElement(document, "cheats");
        for (const TiXmlElement* cheat = root.FirstChildElement("cheat"); cheat;
             cheat = cheat->NextSiblingElement("cheat"))
        {
            std::string word = toLowerCopy(TiXmlExt::readAttrChecked<std::string>(cheat, "word"));
            // Both attributes are read before either list grows, so a cheat without a script adds
            // nothing and the lists stay equal in length.
            const std::string script = TiXmlExt::readAttrChecked<std::string>(cheat, "script");
            // Every text ends with the empty word: it would fire on each key.
            if (word.empty())
            {
                ORB_LOG_ERROR("%s: empty cheat word in \"%s\" skipped", ownerName.c_str(), path.c_str());
                continue;
            }
            maxWordLength_ = std::max<std::uint32_t>(maxWordLength_, word.size());
            words_.push_back(std::move(word));
            scripts_.push_back(makeAbsoluteResourcePath(script.c_str(), path));
        }
    }
    catch (const TiXmlExt::Exception& failure)
    {
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s caught", ownerName.c_str(), path.c_str(),
                      boost::core::demangle(typeid(failure).name()).c_str());
        // Words read so far stay usable, but they are not checked for conflicts.
        return;
    }
    reportConflicts(ownerName);
}

const std::string* CheatWords::findEndingOf(std::string_view typed) const
{
    // File order decides between several matches: with "at" before "cat", typing "cat" runs the
    // script of "at".
    for (std::size_t i = 0; i < words_.size(); ++i)
        if (typed.ends_with(words_[i]))
            return &scripts_[i];
    return nullptr;
}

void CheatWords::clear()
{
    words_.clear();
    scripts_.clear();
    maxWordLength_ = 0;
}

// A word that begins with another never fires: typing it fires the shorter one first.
void CheatWords::reportConflicts(const std::string& ownerName) const
{
    // Sorts a copy, because the order of words_ decides matches and ties each word to its script.
    // After sorting, the words that begin with a given word follow it directly, so the inner loop
    // can stop at the first that does not: for "ab", "abc", "abd", "b" it reports two pairs and
    // stops at "b". A repeated word is reported too, as it begins with itself.
    std::vector<std::string> sorted = words_;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        for (std::size_t j = i + 1; j < sorted.size() && sorted[j].starts_with(sorted[i]); ++j)
            ORB_LOG_WARNING("%s: conflicting words found! \"%s\" and \"%s\"", ownerName.c_str(), sorted[i].c_str(),
                            sorted[j].c_str());
}
}
