#pragma once

#include "engine/internals/engine/texture_frame.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <vector>

class Texture;

// The content of a loaded texture: its frames, each shown for a duration.
// An entry without a frame shows frame 0 of another texture, which is how
// frame lists refer to separately loaded pictures.
class TextureCore
{
public:
    struct Entry
    {
        float duration = 0.0f; // seconds; 0 for still pictures
        TextureFramePtr frame;
        boost::intrusive_ptr<Texture> texture;
    };

    explicit TextureCore(const CrcString& name) : name_(name) {}
    ~TextureCore();
    TextureCore(const TextureCore&) = delete;
    TextureCore& operator=(const TextureCore&) = delete;

    void addFrame(TextureFrame* frame, float duration);
    void addTextureReference(Texture* texture, float duration);
    void clearFrames() { frames_.clear(); }

    // The frame entry `index` shows, following references to other textures;
    // null for an index out of range or references that lead nowhere.
    TextureFrame* getFrame(std::size_t index) const;

    std::size_t getFrameCount() const { return frames_.size(); }
    float getDuration(std::size_t index) const { return frames_[index].duration; }
    const std::vector<Entry>& getEntries() const { return frames_; }
    const CrcString& getName() const { return name_; }

private:
    CrcString name_;
    std::vector<Entry> frames_;
};
