#pragma once

#include <string>

class TiXmlElement;

// One localised string: a fixed text or a list of variants handed out in
// some order.
class StringProvider
{
public:
    StringProvider() = default;
    StringProvider(const StringProvider&) = delete;
    StringProvider& operator=(const StringProvider&) = delete;
    virtual ~StringProvider() = default;

    // The text to show; variants move on with each call.
    virtual const std::string& get() = 0;
    // The index of the variant the next get() returns.
    virtual int getNextIndex() = 0;

    // The provider of one element of "strings.xml", or null when the element
    // defines no string. random_text1 wins over cyclic_text1, which wins over text.
    static StringProvider* create(const TiXmlElement& element);
};
