/*
 * Turns one XML element into the provider of its text or variants. create() tests the attributes
 * in order of precedence and the first match decides the class, while the helpers collect the
 * texts and convert written line breaks. The caller owns the returned object.
 */
#include "game/src/localization/string_provider.h"

#include "game/src/localization/string_provider_multi_cyclic.h"
#include "game/src/localization/string_provider_multi_random.h"
#include "game/src/localization/string_provider_single.h"

#include "engine/internals/logger/logger.h"

#include <tinyxml.h>

#include <string>
#include <vector>

namespace
{
// Authors write line breaks as a backslash and an n.
std::string withLineBreaks(const char* text)
{
    std::string result(text);
    // Two characters shrink to one, and the search resumes right behind the new line break. Of two
    // backslashes and an n, the first backslash stays.
    for (std::size_t at = result.find("\\n"); at != std::string::npos; at = result.find("\\n", at + 1))
        result.replace(at, 2, 1, '\n');
    return result;
}

// The texts of the attributes <prefix>1, <prefix>2, ... up to the first missing number.
std::vector<std::string> numberedTexts(const TiXmlElement& element, const char* prefix)
{
    std::vector<std::string> texts;
    // With the numbers 1, 2 and 4 present the result has two texts. create() has already found
    // number 1, so its lists are not empty.
    for (int number = 1;; ++number)
    {
        const std::string name = prefix + std::to_string(number);
        const char* text = element.Attribute(name.c_str());
        if (!text)
            return texts;
        texts.push_back(withLineBreaks(text));
    }
}

void warnIgnoredText(const TiXmlElement& element, const char* winner)
{
    if (const char* text = element.Attribute("text"))
        ORB_LOG_WARNING("strings.xml: \"text\" attribute is ignored when \"%s\" is present! text:\n\n%s\n\n", winner,
                        text);
}
}

StringProvider* StringProvider::create(const TiXmlElement& element)
{
    if (element.Attribute("random_text1"))
    {
        warnIgnoredText(element, "random_text1");
        return new StringProviders::MultiRandom(numberedTexts(element, "random_text"));
    }
    if (element.Attribute("cyclic_text1"))
    {
        warnIgnoredText(element, "cyclic_text1");
        return new StringProviders::MultiCyclic(numberedTexts(element, "cyclic_text"));
    }
    if (const char* text = element.Attribute("text"))
        return new StringProviders::Single(withLineBreaks(text));
    return nullptr;
}
