#pragma once

#include "game/src/localization/string_provider.h"

#include "engine/externals/rs/resource_update_callback.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <map>
#include <memory>
#include <string>

class TiXmlElement;

// The table of localised strings read from "strings.xml", one provider per
// id. It takes no lock: it is filled on the thread that creates or reloads it,
// and callers on other threads must not ask for the same id at once.
class StringBase : public ResourceUpdateCallback
{
public:
    static constexpr const char* fileName = "strings.xml";

    static void initialize();
    static void shutdown();
    static StringBase* instance();

    StringBase(const StringBase&) = delete;
    StringBase& operator=(const StringBase&) = delete;
    ~StringBase() override = default;

    bool hasString(const CrcString& id) const { return providers_.contains(id); }
    // A missing id is logged and shown as "<id>".
    std::string getString(const CrcString& id);
    // A missing id is logged and gives 0.
    int getStringNextIndex(const CrcString& id);

    // Reads the file again; every variant position starts afresh.
    void resourceChanged(const std::string& changedFile) override;

private:
    StringBase();

    void parse();
    void addChildren(const TiXmlElement& parent, const std::string& prefix);

    std::map<CrcString, std::shared_ptr<StringProvider>> providers_;

    static StringBase* self_;
};
