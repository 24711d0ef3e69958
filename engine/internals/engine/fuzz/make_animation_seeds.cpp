// Writes the animation fuzzer's node-record seed: a scene whose node plays a
// set of every stored animation kind. Built against the engine's libraries
// (orb_scene and what it links), then run with the corpus folder:
//   ./make_animation_seeds animation_corpus
#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_separated.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <fstream>
#include <string>

namespace
{
// Returns a new track with a keyed at 0 and b at 1. T is deduced from both arguments, so they must
// have the same type, while Keys has to be named by the caller.
template <class Keys, class T>
boost::intrusive_ptr<Keys> keys(const T& a, const T& b)
{
    boost::intrusive_ptr<Keys> animation = new Keys;
    animation->insertKey(a, 0.0f, false);
    animation->insertKey(b, 1.0f, false);
    return animation;
}
} // namespace

int main(int argc, char** argv)
{
    // The folder must already exist, because opening a file stream does not create folders.
    if (argc < 2)
        return 1;
    Scene scene("seed");
    SceneNode* node = scene.createNode("node");
    scene.getWorld().attachChild(*node);
    boost::intrusive_ptr<SceneNodeAnimationSet> set = new SceneNodeAnimationSet(CrcString("seed"));
    set->addAnimation(keys<AnimationKeysVector3>(Vector3{}, Vector3{1, 2, 3}), 0, false, 0.0f, 1.0f,
                      &SceneNodePositionAnimationApplier::instance());
    // This entry differs from the others in its flag and in the two numbers after it, so the
    // record holds more than one combination of them.
    set->addAnimation(keys<AnimationKeysQuaternion>(Quaternion(), Quaternion::fromRotationZ(1.0f)), 1, true, 0.5f, 0.5f,
                      &SceneNodeRotationAnimationApplier::instance());
    boost::intrusive_ptr<AnimationVec3Separated> separated = new AnimationVec3Separated;
    // Each axis gets a track object of its own, as every call of keys allocates a new one.
    for (int axis = 0; axis < 3; ++axis)
        separated->setTrack(axis, keys<AnimationKeysFloat>(0.0f, 1.0f));
    set->addAnimation(separated, 2, false, 0.0f, 1.0f, &SceneNodePositionAnimationApplier::instance());
    boost::intrusive_ptr<AnimationEulerSeparated> euler = new AnimationEulerSeparated;
    for (int axis = 0; axis < 3; ++axis)
        euler->setTrack(axis, keys<AnimationKeysFloat>(0.0f, 1.0f));
    set->addAnimation(euler, 0, false, 0.0f, 1.0f, &SceneNodeRotationAnimationApplier::instance());
    set->addAnimation(keys<AnimationKeysFloat>(0.0f, 1.0f), 0, false, 0.0f, 1.0f,
                      &SceneNodeRenderableOpacityAnimationApplier::instance());
    // The set itself is shared, but each node needs its own instance, made for that node; the
    // child below gets a second one, so the record covers a nested node and a set used twice.
    node->getAnimationController().addAnimationSet(set->createInst(*node, nullptr), 1.0f);
    SceneNode* child = scene.createNode("child");
    node->attachChild(*child);
    child->getAnimationController().addAnimationSet(set->createInst(*child, nullptr), 0.5f);

    SerializeUtils::Bytes bytes;
    std::uint32_t size = 0;
    {
        // The inner block ends the archive's life before its output is used. The archive gets size
        // by name, and that number, not bytes.size(), decides how much is written to the file.
        SerializeArchiveBinVecSaving saving(bytes, 256, size);
        scene.serialize(saving);
    }
    std::ofstream out(std::string(argv[1]) + "/node_record.bin", std::ios::binary);
    // One byte of value 2 goes in front of the record, so the serialised scene begins at offset 1
    // of the file.
    out.put(2);
    out.write(reinterpret_cast<const char*>(bytes.data()), size);
    return 0;
}
