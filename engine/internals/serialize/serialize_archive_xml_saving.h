#pragma once

#include "engine/internals/serialize/serialize_archive.h"

class TiXmlElement;

// Writes values as child elements of an element it does not own: each value
// one element named after its type with the text in "value", each nested
// object one "serializable" element holding its values.
class SerializeArchiveXmlSaving : public SerializeArchive
{
public:
    explicit SerializeArchiveXmlSaving(TiXmlElement* archiveElement);

    bool isLoading() const override { return false; }
    bool isSaving() const override { return true; }

    SerializeArchive& operator%(Serializable& object) override;
    SerializeArchive& operator%(std::wstring& value) override;
    SerializeArchive& operator%(std::string& value) override;
    SerializeArchive& operator%(double& value) override;
    SerializeArchive& operator%(float& value) override;
    SerializeArchive& operator%(std::uint64_t& value) override;
    SerializeArchive& operator%(std::int64_t& value) override;
    SerializeArchive& operator%(std::uint32_t& value) override;
    SerializeArchive& operator%(std::int32_t& value) override;
    SerializeArchive& operator%(std::uint16_t& value) override;
    SerializeArchive& operator%(std::int16_t& value) override;
    SerializeArchive& operator%(std::uint8_t& value) override;
    SerializeArchive& operator%(std::int8_t& value) override;
    SerializeArchive& operator%(bool& value) override;

private:
    SerializeArchive& saveValue(const char* typeName, const std::string& text);
    template <class T>
    SerializeArchive& saveInteger(const char* typeName, T value);

    TiXmlElement* xmlCurrent_;
};
