#pragma once

#include "game/src/helpers/resource_pack.h"
#include "engine/externals/rs/resource_update_callback.h"

#include <boost/noncopyable.hpp>

#include <string>
#include <typeinfo>
#include <string_view>
#include <vector>

class TiXmlElement;

namespace Gamecore
{
class PuzzleModel;

// The part of a mini-game's configuration file that every mini-game shares:
// four script hooks and the resources they name, the skip time, the idle
// time after solving and extra resources to preload. The mini-game reads its
// own elements below the same root. A concrete configuration loads its file
// in its constructor; the file is read again when it changes.
class PuzzleConfig : public ResourceUpdateCallback, private boost::noncopyable
{
public:
    explicit PuzzleConfig(PuzzleModel& model) : model_(model) {}
    ~PuzzleConfig() override = default;

    // Reads the file again and resets the model.
    void resourceChanged(const std::string& path) override;

    // Any failure is logged: the common settings stay as they were, the
    // mini-game's own go back to their defaults and the model is reset only
    // when it no longer fits them.
    void loadConfig(const std::string& path, bool resetModel);
    // As loadConfig, from the file's text.
    void loadConfigFromText(std::string_view text, const std::string& path, bool resetModel);

    // Whether the last load read the whole file. A mini-game whose file did
    // not load is not started, and its saved record is kept as it is.
    bool isLoaded() const { return loaded_; }

    // Loads the scripts' dependencies, the configuration's folder and the
    // extra resources; runs on a resource loader thread.
    void loadResources();

    const std::string& getOnEnterScript() const { return onEnterScript_; }
    const std::string& getOnExitScript() const { return onExitScript_; }
    const std::string& getOnFinishScript() const { return onFinishScript_; }
    const std::string& getOnHelpScript() const { return onHelpScript_; }
    const Helpers::ResourcePack& getDependencies() const { return dependencies_; }
    // Share of the skip progress gained per second.
    float getSkipSpeed() const { return skipSpeed_; }
    float getAfterSolvedIdleTime() const { return afterSolvedIdleTime_; }
    const std::vector<std::string>& getExtraFolders() const { return extraFolders_; }
    const std::vector<std::string>& getExtraFiles() const { return extraFiles_; }
    // The configuration file's folder, ending with "/".
    const std::string& getFolder() const { return folder_; }
    PuzzleModel& getModel() const { return model_; }

protected:
    // The mini-game reads its own elements below the root.
    virtual void resourceChangedImpl(const TiXmlElement& root, const std::string& path) = 0;
    // The mini-game's own settings back to their defaults.
    virtual void clearImpl() = 0;

    // The path of "config.xml" in the mini-game's folder below "/minigames/".
    static std::string defaultPath(const std::string& folderName);

private:
    // False when the file failed to load.
    bool parse(std::string_view text, const std::string& path);
    void finishLoad(bool loaded, bool resetModel);
    // Logs what was thrown and empties the game's own settings; false.
    bool failed(const std::string& path, const std::type_info& caught);
    void readCommon(const TiXmlElement& root, const std::string& path);
    void readScript(const TiXmlElement& scripts, const char* name, const std::string& path, std::string& script,
                    std::vector<std::string>& scanned);
    std::string className() const;

    std::string onEnterScript_;
    std::string onExitScript_;
    std::string onFinishScript_;
    std::string onHelpScript_;
    Helpers::ResourcePack dependencies_;
    float skipSpeed_ = 1.0f;
    float afterSolvedIdleTime_ = 1.0f;
    std::vector<std::string> extraFolders_;
    std::vector<std::string> extraFiles_;
    PuzzleModel& model_;
    std::string folder_;
    bool loaded_ = false;
};
}
