/*
 * Turns picture files and frame lists into a TextureCore. A picture moves through the states of
 * DXTextureLoader one iteration at a time, switching between a background thread for reading,
 * decoding and checking and the main thread for device work; imageData_ and textureFrame_ carry it
 * from step to step. The subclasses for JPG, TGA and PNG supply just loadImage. A frame list is
 * read in one go instead, and its entries are requested from TextureMan as textures of their own.
 */
#include "engine/internals/engine_dx/texture_loader_dx.h"

#include "engine/internals/engine/image_loader.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/externals/rs/typed/extension_resource_loader_factory.h"
#include "engine/externals/rs/typed/resource_name.h"

#include <algorithm>
#include <charconv>
#include <physfs.h>
#include <string_view>
#include <vector>

namespace
{

// Seconds one unit of a frame list's duration stands for (frames of 1/25 s).
constexpr float FrameListTimeUnit = 0.04f;

// Splits at runs of spaces and tabs, so "a.tga  2" gives "a.tga" and "2". The words are views into
// the line and must not outlive its text.
std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < line.size())
    {
        const std::size_t start = line.find_first_not_of(" \t", position);
        if (start == std::string_view::npos)
            break;
        // The last word has no blank after it; the search then returns npos, which the minimum
        // turns into the end of the line.
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.push_back(line.substr(start, end - start));
        position = end;
    }
    return words;
}

// The frame lists this thread is reading, innermost last. A list loaded at
// once that names one of them, itself among them, would wait for its own load.
thread_local std::vector<std::string> listsBeingRead;

// Keeps a list's name in listsBeingRead for as long as the object lives, so that each way out of
// the load, exceptions included, removes it. Removing the last name is right because these objects
// are nested and end in reverse order. Copying is barred, as a copy would remove a name it never
// added.
class ListBeingRead
{
public:
    explicit ListBeingRead(const std::string& name) { listsBeingRead.push_back(name); }
    ~ListBeingRead() { listsBeingRead.pop_back(); }
    ListBeingRead(const ListBeingRead&) = delete;
    ListBeingRead& operator=(const ListBeingRead&) = delete;

    static bool contains(const std::string& name)
    {
        return std::find(listsBeingRead.begin(), listsBeingRead.end(), name) != listsBeingRead.end();
    }
};

} // namespace

// Names the thread for the next step from the current state. Loading alternates: decode in the
// background, create on the main thread, check in the background, upload on the main thread.
// Unloading needs the main thread once a texture may exist; in DTLS_None and DTLS_Decoded there is
// none yet. A new state has to be placed here as well as in load and unload.
Rs::LoadIterationType DXTextureLoader::getLoadingIterationTypeImpl(Rs::LoadingTask task)
{
    if (task == Rs::LT_Unloading)
        return state_ == DTLS_None || state_ == DTLS_Decoded ? Rs::LIT_BackThread : Rs::LIT_MainThread;
    return state_ == DTLS_Decoded || state_ == DTLS_Checked ? Rs::LIT_MainThread : Rs::LIT_BackThread;
}

Rs::IterationResult DXTextureLoader::doLoadingIterationImpl(Rs::LoadingTask task)
{
    return task == Rs::LT_Unloading ? unload() : load();
}

Rs::IterationResult DXTextureLoader::load()
{
    switch (state_)
    {
    case DTLS_None:
    {
        ORB_CHECK(!imageData_);
        ORB_CHECK(!textureFrame_);
        imageData_ = std::make_unique<ImageData>();
        if (!loadImage(*imageData_))
        {
            dropPicture();
            return Rs::IR_Failed;
        }
        boost::intrusive_ptr<TextureFramePlain> frame =
            RenderSystem::instance()->createTextureFramePlain(resource_.getName().text);
        textureFrame_ = dynamic_cast<TextureFramePlainDX*>(frame.get());
        if (!textureFrame_)
        {
            ORB_NOENTRY();
            dropPicture();
            return Rs::IR_Failed;
        }
        // Comes before the mask and the byte count, since both have to describe the converted
        // pixels and not the decoded ones.
        textureFrame_->validateFormat(*imageData_);
        const ImageData& image = *imageData_;
        // In A8 the alpha is the pixel's single byte, at offset 0. In A8R8G8B8 it is the highest
        // of four bytes, which lies at offset 3 in little-endian memory.
        if (image.format == TF_A8)
            textureFrame_->setAlphaMask(image.height, image.width, image.data.get(), image.dataSize, 0);
        else if (image.format == TF_A8R8G8B8)
            textureFrame_->setAlphaMask(image.height, image.width, image.data.get(), image.dataSize, 3);
        else
            textureFrame_->resetAlphaMask();
        heldBytes_ = Rs::HeldBytes(image.dataSize);
        state_ = DTLS_Decoded;
        return Rs::IR_MoreIterations;
    }
    case DTLS_Decoded:
        ORB_CHECK(textureFrame_);
        ORB_CHECK(imageData_);
        // The texture is created while the arguments are evaluated, so stepTo merely receives the
        // outcome. The pointer tests come first and keep create from running without a frame or
        // picture.
        return stepTo(DTLS_Created, textureFrame_ && imageData_ && textureFrame_->create(*imageData_));
    case DTLS_Created:
        return stepTo(DTLS_Checked, textureFrame_->matches(*imageData_));
    case DTLS_Checked:
    {
        const bool uploaded = textureFrame_->upload(*imageData_);
        // The decoded pixels are no longer needed, whether the upload worked or not.
        dropPicture();
        if (uploaded)
        {
            auto core = std::make_unique<TextureCore>(resource_.getName());
            core->addFrame(textureFrame_.get(), 0.0f);
            resource_.setCore(std::move(core));
            // The core has been given the frame, so the loader lets go of its own hold; unload
            // expects textureFrame_ to be empty in DTLS_Loaded.
            textureFrame_.reset();
            state_ = DTLS_Loaded;
            return Rs::IR_Done;
        }
        textureFrame_.reset();
        state_ = DTLS_None;
        return Rs::IR_Failed;
    }
    case DTLS_Loaded:
        return Rs::IR_Done;
    }
    ORB_CHECK(state_ == DTLS_Loaded);
    return Rs::IR_Done;
}

// Moves on after a successful step, or clears the picture and frame and goes back to DTLS_None. A
// new load then finds both members empty, as its checks demand.
Rs::IterationResult DXTextureLoader::stepTo(State next, bool done)
{
    if (done)
    {
        state_ = next;
        return Rs::IR_MoreIterations;
    }
    dropPicture();
    textureFrame_.reset();
    state_ = DTLS_None;
    return Rs::IR_Failed;
}

// Resets the pixels and the byte count together, so that heldBytes_ does not report memory already
// freed.
void DXTextureLoader::dropPicture()
{
    imageData_.reset();
    heldBytes_ = {};
}

// Works from a half-finished load too: before DTLS_Loaded the picture and frame belong to the
// loader, afterwards the resource's core is what has to go.
Rs::IterationResult DXTextureLoader::unload()
{
    switch (state_)
    {
    case DTLS_None:
        break;
    case DTLS_Decoded:
    case DTLS_Created:
    case DTLS_Checked:
        dropPicture();
        textureFrame_.reset();
        break;
    case DTLS_Loaded:
        ORB_CHECK(!textureFrame_);
        ORB_CHECK(!imageData_);
        resource_.setCore(nullptr);
        break;
    default:
        ORB_NOENTRY();
        break;
    }
    state_ = DTLS_None;
    return Rs::IR_Done;
}

bool DXTextureLoaderJPG::loadImage(ImageData& imageData)
{
    std::size_t colourSize = 0;
    const auto colour = PhysFsExt::bufferFromFile(path_.c_str(), colourSize);
    if (!colour)
        return false;

    // The suffix is added to the full name, so "wall.jpg" looks for its alpha picture in
    // "wall.jpg.a". If that is absent or can't be read, the colour picture is loaded alone.
    const std::string alphaPath = resource_.getName().text + ".a";
    if (PHYSFS_exists(alphaPath.c_str()))
    {
        std::size_t alphaSize = 0;
        if (const auto alpha = PhysFsExt::bufferFromFile(alphaPath.c_str(), alphaSize))
            return ImageLoader::loadJPEGWithAlpha(imageData, colour.get(), colourSize, alpha.get(), alphaSize);
    }
    return ImageLoader::loadJPEG(imageData, colour.get(), colourSize);
}

bool DXTextureLoaderTGA::loadImage(ImageData& imageData)
{
    std::size_t size = 0;
    const auto file = PhysFsExt::bufferFromFile(path_.c_str(), size);
    return file && ImageLoader::loadTGA(file.get(), size, imageData, path_.c_str());
}

bool DXTextureLoaderPNG::loadImage(ImageData& imageData)
{
    std::size_t size = 0;
    const auto file = PhysFsExt::bufferFromFile(path_.c_str(), size);
    return file && ImageLoader::loadPNG(file.get(), size, imageData, path_.c_str());
}

// Reads one frame per line: a picture name, then optionally a duration in frames. Further words
// are ignored. A bad line is logged and does not end the load, but a list that can't be read or
// yields no frame gives null.
std::unique_ptr<TextureCore> DXTextureLoaderIFL::load()
{
    std::size_t size = 0;
    const auto file = PhysFsExt::bufferFromFile(path_.c_str(), size);
    if (!file)
        return nullptr;

    const ListBeingRead reading(resource_.getName().text);
    auto core = std::make_unique<TextureCore>(resource_.getName());
    const std::string_view text(reinterpret_cast<const char*>(file.get()), size);
    std::size_t position = 0;
    while (position < text.size())
    {
        const std::size_t end = std::min(text.find_first_of("\r\n", position), text.size());
        std::string_view line = text.substr(position, end - position);
        // Steps over one line-end character. After "\r\n" this leaves an empty line between the
        // two, which is skipped below for having no words; after a last line without an end it
        // goes past the size and stops the loop.
        position = end + 1;
        // Cuts off a comment, so "a.tga 2 ; door" becomes "a.tga 2 ". Without a semicolon the
        // whole line stays.
        line = line.substr(0, line.find(';'));
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty())
            continue;

        const std::string picture = makeAbsoluteResourcePath(std::string(words[0]).c_str(), path_);
        // The name is normalized first so that it can be compared with the resource names in
        // listsBeingRead; another spelling of the same list would slip through.
        if (ListBeingRead::contains(normalizeResourceName(picture.c_str())))
        {
            ORB_LOG_ERROR("ifl texture \"%s\": frame \"%s\" names a frame list that contains it", path_.c_str(),
                          picture.c_str());
            continue;
        }
        float duration = FrameListTimeUnit;
        if (words.size() > 1)
        {
            float frames = 0.0f;
            const auto [end, error] = std::from_chars(words[1].data(), words[1].data() + words[1].size(), frames);
            // The whole word has to be a number: "2" gives 0.08 seconds, while "2x" is logged and
            // the frame keeps the default of 0.04.
            if (error == std::errc() && end == words[1].data() + words[1].size())
                duration = frames * FrameListTimeUnit;
            else
                ORB_LOG_ERROR("ifl texture \"%s\": \"%.*s\" is no frame count", path_.c_str(), int(words[1].size()),
                              words[1].data());
        }
        core->addTextureReference(TextureMan::instance()->loadResource(picture).get(), duration);
    }

    if (core->getFrameCount() == 0)
    {
        ORB_LOG_CRITICAL("TextureMan::loadTextureIFL: ifl texture \"%s\" has no frames", path_.c_str());
        return nullptr;
    }
    return core;
}

// Ties each extension to its loader. The extension picks the decoder here, unlike in
// updateFromDDSImpl, which goes by the data.
void registerTextureLoadersDX(TextureMan& textureMan)
{
    textureMan.addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<DXTextureLoaderJPG>>(".jpg"));
    textureMan.addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<DXTextureLoaderTGA>>(".tga"));
    textureMan.addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<DXTextureLoaderPNG>>(".png"));
    textureMan.addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<DXTextureLoaderIFL>>(".ifl"));
}
