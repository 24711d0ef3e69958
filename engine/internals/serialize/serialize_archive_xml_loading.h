#pragma once

#include "engine/internals/serialize/serialize_archive.h"

#include <string>

class TiXmlElement;

// Reads values back from the child elements of an element it does not own,
// in order. An element of another type than the one asked for, or a missing
// one, is a versioning error: logged and thrown as TiXmlExt::Exception.
class SerializeArchiveXmlLoading : public SerializeArchive
{
public:
    explicit SerializeArchiveXmlLoading(TiXmlElement* archiveElement);

    bool isLoading() const override { return true; }
    bool isSaving() const override { return false; }
    void skip() override;
    std::uint64_t maxValuesLeft() const override;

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
    // The "value" text of the next element, which must be named typeName;
    // moves past it.
    std::string loadValue(const char* typeName);
    template <class T>
    SerializeArchive& loadNumber(const char* typeName, T& value);
    template <class T>
    SerializeArchive& loadByte(const char* typeName, T& value);

    TiXmlElement* xmlCurrent_;
};
