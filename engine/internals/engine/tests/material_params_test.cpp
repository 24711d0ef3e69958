/*
 * Checks how material parameters are keyed, cloned, saved and loaded. Keys are hashes of parameter
 * names, so the first test pins the hash to known numbers and to zlib's own result. The cloning
 * test follows one texture instance through two parameter sets. For storage, one helper archive
 * keeps the written values in memory where a test can inspect them, and another runs the XML or
 * binary archives and holds their output between save and load. Both loading tests start from a
 * set that already has a texture entry, because loading must leave such an entry in place.
 */
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <zlib.h>

#include <string>
#include <vector>

TEST(MaterialParams, HashNameIsTheByteReversedCrc)
{
    // The CRC-32 of "abc" is 0x352441C2; taking its four bytes in reverse order gives 0xC2412435.
    EXPECT_EQ(MaterialParams::hashName("abc"), 0xC2412435u);
    EXPECT_EQ(MaterialParams::hashName(""), 0u);
    for (const char* name : {"textureDiffuse", "a", "some longer parameter name"})
    {
        // The expected value is computed straight from zlib, so a change to the hash shows up here
        // instead of silently giving the same name a different key.
        const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
        EXPECT_EQ(MaterialParams::hashName(name), __builtin_bswap32(crc)) << name;
    }
    EXPECT_EQ(MaterialParams::TextureDiffuse, MaterialParams::hashName("textureDiffuse"));
    // With an explicit length the hash stops after that many characters, so the tail "def" must
    // not affect the key.
    EXPECT_EQ(MaterialParams::hashName("abcdef", 3), MaterialParams::hashName("abc"));
}

TEST(MaterialInst, CloneSharesTextureInstancesButNotEntries)
{
    boost::intrusive_ptr<Material> material = MaterialMan::instance()->loadResource("/materials/quad_tex");
    boost::intrusive_ptr<MaterialInst> source = material->createInst();
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("shared");
    // The pointer returned by createInst() dies at the end of this statement, so the parameter set
    // has to hold its own reference for the instance to survive.
    source->getParams().setTexture(MaterialParams::TextureDiffuse, texture->createInst().get());

    boost::intrusive_ptr<MaterialInst> copy = source->clone();
    EXPECT_EQ(copy->getMaterial(), source->getMaterial());
    TextureInst* shared = copy->getParams().getTexture(MaterialParams::TextureDiffuse);
    ASSERT_EQ(shared, source->getParams().getTexture(MaterialParams::TextureDiffuse));
    // The frame is written through the copy and read back through the source, which proves that
    // both sets point at one object and not at equal ones.
    shared->setCurrentFrameIndex(3);
    EXPECT_EQ(source->getParams().getTexture(MaterialParams::TextureDiffuse)->getCurrentFrameIndex(), 3u);

    // Replacing the entry touches the copy's own table. The source still refers to the first
    // instance, which also keeps the raw pointer "shared" valid for the comparison.
    copy->getParams().setTexture(MaterialParams::TextureDiffuse, texture->createInst().get());
    EXPECT_EQ(source->getParams().getTexture(MaterialParams::TextureDiffuse), shared);

    auto entry = copy->getParams().findEntry(MaterialParams::TextureDiffuse);
    // A fatal check is needed here, since erasing the end iterator would be undefined behaviour.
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
        // The object lists its own fields by calling back into this archive, so nested objects end
        // up in the same two flat lists.
        object.serialize(*this);
        return *this;
    }
    // Wide strings are skipped in both directions: nothing is recorded, and a loading pass leaves
    // the value as it was.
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

    // Order is kept within each list but not between strings and numbers. A test copies both lists
    // into the reading archive before it loads.
    std::vector<std::string> texts;
    std::vector<double> numbers;

private:
    template <class T>
    SerializeArchive& number(T& value)
    {
        // Loading takes the next value without checking for the end, so it must ask for the same
        // fields in the same order as the saving pass. A double holds 32-bit integers and floats
        // exactly, but 64-bit integers above 2^53 would be rounded.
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
    // The read positions only move forward, so one reading archive plays its recording once.
    std::size_t nextNumber_ = 0;
    std::size_t nextText_ = 0;
};

} // namespace

TEST(MaterialParams, SavesTextureNamesAndKeepsEntriesItAlreadyHas)
{
    MaterialParams saved;
    // Constructed directly instead of through loadResource, which leaves the texture in its
    // unloaded state.
    boost::intrusive_ptr<Texture> pending = new Texture(*TextureMan::instance(), CrcString("/not/loaded/yet"));
    boost::intrusive_ptr<TextureInst> inst = pending->createInst();
    inst->setCurrentFrameIndex(2);
    saved.setTexture(MaterialParams::TextureDiffuse, inst.get());
    // The same instance goes in under a second key, and the saved texts show one name per entry,
    // not one per distinct instance.
    saved.setTexture(MaterialParams::hashName("detail"), inst.get());
    saved.getFloats()[7] = 0.25f;

    RecordingArchive writer(false);
    saved.serialize(writer);
    EXPECT_EQ(writer.texts, (std::vector<std::string>{"default", "default"}))
        << "a texture that is not loaded is saved under its current core's name";

    MaterialParams loaded;
    boost::intrusive_ptr<TextureInst> existing = TextureMan::instance()->createTexture("kept")->createInst();
    // This key is also in the recording, so loading meets an entry that is already filled.
    loaded.setTexture(MaterialParams::TextureDiffuse, existing.get());
    RecordingArchive reader(true);
    reader.texts = writer.texts;
    reader.numbers = writer.numbers;
    loaded.serialize(reader);

    // The recorded entry for this key must still be read to keep the read positions in step, yet
    // the existing instance wins. The "detail" key was absent, so it gets a new instance with the
    // recorded frame 2.
    EXPECT_EQ(loaded.getTexture(MaterialParams::TextureDiffuse), existing.get());
    TextureInst* detail = loaded.getTexture(MaterialParams::hashName("detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getCurrentFrameIndex(), 2u);
    EXPECT_EQ(loaded.getFloats().at(7), 0.25f);
}

namespace
{

enum class StoredForm
{
    Xml,
    Binary,
};

// Saves a parameter set in one of the two stored forms and loads it back.
class StoredParams
{
public:
    explicit StoredParams(StoredForm form) : form_(form) {}

    void save(MaterialParams& params)
    {
        if (form_ == StoredForm::Xml)
        {
            // The archive writes beneath element_, a member, so the tree outlives this local
            // archive and load() can read it.
            SerializeArchiveXmlSaving arc(&element_);
            // The cast selects the archive operator that takes a Serializable.
            arc % static_cast<Serializable&>(params);
        }
        else
        {
            SerializeArchiveBinVecSaving arc(bytes_, 1024, used_);
            arc % static_cast<Serializable&>(params);
        }
    }

    void load(MaterialParams& params)
    {
        if (form_ == StoredForm::Xml)
        {
            SerializeArchiveXmlLoading arc(&element_);
            arc % static_cast<Serializable&>(params);
        }
        else
        {
            SerializeArchiveBinVecLoading arc(bytes_);
            arc % static_cast<Serializable&>(params);
        }
    }

private:
    // Fixed for the object's lifetime, so load() reads the same kind of storage that save()
    // filled.
    StoredForm form_;
    TiXmlElement element_{"archive"};
    SerializeUtils::Bytes bytes_;
    std::uint32_t used_ = 0;
};

class MaterialParamsStored : public testing::TestWithParam<StoredForm>
{
};

} // namespace

TEST_P(MaterialParamsStored, EntriesWithoutATextureComeBackEmpty)
{
    const MaterialParams::Key detailKey = MaterialParams::hashName("detail");
    const MaterialParams::Key maskKey = MaterialParams::hashName("mask");
    MaterialParams saved;
    // A key mapped to null is different from a missing key, and that difference has to survive
    // storage.
    saved.setTexture(MaterialParams::TextureDiffuse, nullptr);
    boost::intrusive_ptr<TextureInst> icon = TextureMan::instance()->loadResource("/engine/icons/101")->createInst();
    icon->setCurrentFrameIndex(1);
    saved.setTexture(detailKey, icon.get());
    saved.setTexture(maskKey, nullptr);
    saved.getVectors3()[1] = Vector3(1.0f, 2.0f, 3.0f);
    saved.getVectors2()[2] = Vector2(4.0f, 5.0f);
    saved.getFloats()[3] = 0.5f;

    StoredParams stored(GetParam());
    stored.save(saved);

    MaterialParams loaded;
    boost::intrusive_ptr<TextureInst> kept = TextureMan::instance()->createTexture("kept")->createInst();
    // The stored set has null under this key, so the test can tell whether a stored null
    // overwrites a live instance.
    loaded.setTexture(maskKey, kept.get());
    stored.load(loaded);

    const auto diffuse = loaded.findEntry(MaterialParams::TextureDiffuse);
    ASSERT_NE(diffuse, loaded.endEntry()) << "the empty entry is read back as an entry";
    EXPECT_EQ(diffuse->second, nullptr);
    EXPECT_EQ(loaded.getTexture(maskKey), kept.get()) << "an entry already present is kept";
    TextureInst* detail = loaded.getTexture(detailKey);
    ASSERT_NE(detail, nullptr);
    // The loaded instance is a separate object, but its texture resource must be the very same
    // one, which comparing addresses shows.
    EXPECT_EQ(&detail->getTextureResource(), &icon->getTextureResource());
    EXPECT_EQ(detail->getCurrentFrameIndex(), 1u);
    EXPECT_EQ(loaded.getVectors3().at(1), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded.getVectors2().at(2), Vector2(4.0f, 5.0f));
    EXPECT_EQ(loaded.getFloats().at(3), 0.5f);

    std::size_t visited = 0;
    loaded.forEachTexture([&](TextureInst&) { ++visited; });
    // Three keys are present, but the diffuse entry is null and is passed over, leaving "detail"
    // and the kept mask.
    EXPECT_EQ(visited, 2u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, MaterialParamsStored, testing::Values(StoredForm::Xml, StoredForm::Binary),
                         [](const testing::TestParamInfo<StoredForm>& info) {
                             // Gives the runs readable suffixes, Xml and Binary, in place of the
                             // index numbers gtest would use.
                             return info.param == StoredForm::Xml ? std::string("Xml") : std::string("Binary");
                         });
