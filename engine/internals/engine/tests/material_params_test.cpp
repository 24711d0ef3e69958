#include "engine/material.h"
#include "engine/material_inst.h"
#include "engine/material_man.h"
#include "engine/material_params.h"
#include "engine/texture_inst.h"
#include "engine/texture_man.h"
#include "engine/tests/render_test_world.h"
#include "serialize/serialize_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

TEST(MaterialParams, HashNameIsTheByteReversedCrc)
{
    EXPECT_EQ(MaterialParams::hashName("abc"), 0xC2412435u);
    EXPECT_EQ(MaterialParams::hashName(""), 0u);
    for (const char* name : {"textureDiffuse", "a", "some longer parameter name"})
    {
        const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
        EXPECT_EQ(MaterialParams::hashName(name), __builtin_bswap32(crc)) << name;
    }
    EXPECT_EQ(MaterialParams::TextureDiffuse, MaterialParams::hashName("textureDiffuse"));
    EXPECT_EQ(MaterialParams::hashName("abcdef", 3), MaterialParams::hashName("abc"));
}

TEST(MaterialInst, CloneSharesTextureInstancesButNotEntries)
{
    boost::intrusive_ptr<Material> material = MaterialMan::instance()->loadResource("/materials/quad_tex");
    boost::intrusive_ptr<MaterialInst> source = material->createInst();
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("shared");
    source->getParams().setTexture(MaterialParams::TextureDiffuse, texture->createInst().get());

    boost::intrusive_ptr<MaterialInst> copy = source->clone();
    EXPECT_EQ(copy->getMaterial(), source->getMaterial());
    TextureInst* shared = copy->getParams().getTexture(MaterialParams::TextureDiffuse);
    ASSERT_EQ(shared, source->getParams().getTexture(MaterialParams::TextureDiffuse));
    shared->setCurrentFrameIndex(3);
    EXPECT_EQ(source->getParams().getTexture(MaterialParams::TextureDiffuse)->getCurrentFrameIndex(), 3u);

    copy->getParams().setTexture(MaterialParams::TextureDiffuse, texture->createInst().get());
    EXPECT_EQ(source->getParams().getTexture(MaterialParams::TextureDiffuse), shared);

    auto entry = copy->getParams().findEntry(MaterialParams::TextureDiffuse);
    ASSERT_NE(entry, copy->getParams().endEntry());
    copy->getParams().eraseEntry(entry);
    EXPECT_EQ(copy->getParams().getTexture(MaterialParams::TextureDiffuse), nullptr);
}

namespace
{

// Records what a saving pass writes and plays it back to a loading pass.
class RecordingArchive : public SerializeArchive
{
public:
    explicit RecordingArchive(bool loading) : loading_(loading) {}

    bool isLoading() const override { return loading_; }
    bool isSaving() const override { return !loading_; }

    SerializeArchive& operator%(Serializable& object) override
    {
        object.serialize(*this);
        return *this;
    }
    SerializeArchive& operator%(std::wstring&) override { return *this; }
    SerializeArchive& operator%(std::string& value) override { return text(value); }
    SerializeArchive& operator%(double& value) override { return number(value); }
    SerializeArchive& operator%(float& value) override { return number(value); }
    SerializeArchive& operator%(std::uint64_t& value) override { return number(value); }
    SerializeArchive& operator%(std::int64_t& value) override { return number(value); }
    SerializeArchive& operator%(std::uint32_t& value) override { return number(value); }
    SerializeArchive& operator%(std::int32_t& value) override { return number(value); }
    SerializeArchive& operator%(std::uint16_t& value) override { return number(value); }
    SerializeArchive& operator%(std::int16_t& value) override { return number(value); }
    SerializeArchive& operator%(std::uint8_t& value) override { return number(value); }
    SerializeArchive& operator%(std::int8_t& value) override { return number(value); }
    SerializeArchive& operator%(bool& value) override { return number(value); }

    std::vector<std::string> texts;
    std::vector<double> numbers;

private:
    template <class T>
    SerializeArchive& number(T& value)
    {
        if (loading_)
            value = T(numbers[nextNumber_++]);
        else
            numbers.push_back(double(value));
        return *this;
    }

    SerializeArchive& text(std::string& value)
    {
        if (loading_)
            value = texts[nextText_++];
        else
            texts.push_back(value);
        return *this;
    }

    bool loading_;
    std::size_t nextNumber_ = 0;
    std::size_t nextText_ = 0;
};

} // namespace

TEST(MaterialParams, SavesTextureNamesAndKeepsEntriesItAlreadyHas)
{
    MaterialParams saved;
    boost::intrusive_ptr<Texture> pending = new Texture(*TextureMan::instance(), CrcString("/not/loaded/yet"));
    boost::intrusive_ptr<TextureInst> inst = pending->createInst();
    inst->setCurrentFrameIndex(2);
    saved.setTexture(MaterialParams::TextureDiffuse, inst.get());
    saved.setTexture(MaterialParams::hashName("detail"), inst.get());
    saved.getFloats()[7] = 0.25f;

    RecordingArchive writer(false);
    saved.serialize(writer);
    EXPECT_EQ(writer.texts, (std::vector<std::string>{"default", "default"}))
        << "a texture that is not loaded is saved under its current core's name";

    MaterialParams loaded;
    boost::intrusive_ptr<TextureInst> existing = TextureMan::instance()->createTexture("kept")->createInst();
    loaded.setTexture(MaterialParams::TextureDiffuse, existing.get());
    RecordingArchive reader(true);
    reader.texts = writer.texts;
    reader.numbers = writer.numbers;
    loaded.serialize(reader);

    EXPECT_EQ(loaded.getTexture(MaterialParams::TextureDiffuse), existing.get());
    TextureInst* detail = loaded.getTexture(MaterialParams::hashName("detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getCurrentFrameIndex(), 2u);
    EXPECT_EQ(loaded.getFloats().at(7), 0.25f);
}
