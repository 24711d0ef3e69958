#pragma once

#include "engine/internals/serialize/serializable.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "engine/internals/serialize/serialize_utils.h"

#include <tinyxml.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// A save of a Serializable in either form, for round-trip tests here and in
// the libraries that store their state through these archives.
namespace SerializeTest
{
// The two forms a save is stored in.
enum class ArchiveForm
{
    Binary,
    Xml
};

inline std::string archiveFormName(ArchiveForm form)
{
    return form == ArchiveForm::Binary ? "Binary" : "Xml";
}

// What one save leaves behind in the given form, loaded back as often as asked.
class StoredArchive
{
public:
    explicit StoredArchive(ArchiveForm form) : form_(form) {}

    void save(Serializable& object)
    {
        if (form_ == ArchiveForm::Xml)
        {
            SerializeArchiveXmlSaving arc(&element_);
            arc % object;
        }
        else
        {
            SerializeArchiveBinVecSaving arc(bytes_, 1024, used_);
            arc % object;
        }
    }

    // What a binary save wrote, without the buffer's spare room.
    SerializeUtils::Bytes savedBytes() const { return {bytes_.begin(), bytes_.begin() + used_}; }

    void load(Serializable& object)
    {
        if (form_ == ArchiveForm::Xml)
        {
            SerializeArchiveXmlLoading arc(&element_);
            arc % object;
        }
        else
        {
            SerializeArchiveBinVecLoading arc(bytes_.data(), used_);
            arc % object;
        }
    }

private:
    ArchiveForm form_;
    TiXmlElement element_{"archive"};
    SerializeUtils::Bytes bytes_;
    std::uint32_t used_ = 0;
};

// Any sequence of archive calls as one object, for saving fields that are not
// a Serializable of their own or a layout written out by hand.
class FunctionSerializable final : public Serializable
{
public:
    explicit FunctionSerializable(std::function<void(SerializeArchive&)> body) : body_(std::move(body)) {}

    void serialize(SerializeArchive& arc) override { body_(arc); }

private:
    std::function<void(SerializeArchive&)> body_;
};
}
