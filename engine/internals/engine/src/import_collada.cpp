/*
 * Builds an engine scene from a COLLADA 1.4 document. The text is brought to UTF-8, checked with
 * libxml2 and handed to the COLLADA DOM. Nodes, geometry and cameras are then created in document
 * order, skins are attached once all nodes exist, and animation channels are bound last. The node
 * records made on the way, indexed by name, sid and id, link these stages. Positions, matrices and
 * keys pass through an axis swap into the engine's Y-up axes. A failed check throws and abandons
 * the whole import.
 */
#include "engine/internals/engine/import_collada.h"

#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_separated.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_bone.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/engine/skin_component.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <dae.h>
#include <dae/daeErrorHandler.h>
#include <1.4/dom/domCOLLADA.h>
#include <1.4/dom/domConstants.h>
#include <1.4/dom/domProfile_CG.h>

#include <boost/lexical_cast.hpp>
#include <libxml/parser.h>
#include <physfs.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

using namespace ColladaDOM141;

namespace Collada
{
namespace
{

constexpr float DegreesToRadians = 0.017453292f;
// Also the number of texture slots in a CornerKey, so raising it makes each welding key larger.
constexpr std::size_t MaxTexChannels = 8;
constexpr std::size_t MaxNodes = 65536;
// A camera node is turned a quarter about X from the transform its document
// gives it, whether placed or animated.
constexpr float CameraTurn = 1.5707964f;

bool isCamera(const SceneNode& node)
{
    return node.getType() == SNT_CameraPerspective || node.getType() == SNT_CameraOrtho;
}

// The DOM keeps process-wide state (its string table, the error handler),
// so one document is handled at a time.
std::mutex& domMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Library messages end with a line break of their own.
std::string trimmed(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Longer names would overrun the DOM's copy of them (no standard name comes near).
constexpr std::size_t longestColladaElementName = 100;

// The longest element name in the tree under root.
std::size_t longestElementName(const xmlNode* root)
{
    std::size_t longest = 0;
    // The tree is walked with a list of its own instead of recursion, so deep nesting costs heap
    // memory and not call stack. Each entry is the first of a row of siblings. A null root gives
    // 0.
    std::vector<const xmlNode*> pending{root};
    while (!pending.empty())
    {
        const xmlNode* node = pending.back();
        pending.pop_back();
        for (; node; node = node->next)
        {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            longest = std::max(longest, std::strlen(reinterpret_cast<const char*>(node->name)));
            if (node->children)
                pending.push_back(node->children);
        }
    }
    return longest;
}

// DOM messages go to the log instead of standard output.
class LoggingErrorHandler : public daeErrorHandler
{
public:
    void handleError(daeString message) override { ORB_LOG_ERROR("COLLADA DOM: %s", trimmed(message).c_str()); }
    void handleWarning(daeString message) override { ORB_LOG_WARNING("COLLADA DOM: %s", trimmed(message).c_str()); }
};

void prepareDom()
{
    // The DOM keeps only the pointer, so the handler is static and outlives the imports that set
    // it.
    static LoggingErrorHandler handler;
    daeErrorHandler::setErrorHandler(&handler);
    // References to other files are not followed: a scene is one document.
    daeURIResolver::setAutoLoadExternalDocuments(false);
}

[[noreturn]] void fail(const std::string& text)
{
    throw Exception(text);
}

// The expression text is nothing but the message; the condition is evaluated by the caller. It is
// used for faults in the document as well as for internal rules, so a failure here can simply mean
// an unusual file.
void check(bool condition, const char* expression)
{
    if (!condition)
        fail(std::string(expression) + " (programmer specific)");
}

template <class T>
T* as(daeElement* element)
{
    // Compares the exact element type and gives null for a null element or another type. Callers
    // rely on this to try one type after another, and to treat an unresolved reference and a
    // reference to the wrong element alike.
    return element && element->typeID() == T::ID() ? static_cast<T*>(element) : nullptr;
}

bool equals(const char* text, const char* expected)
{
    return text && std::strcmp(text, expected) == 0;
}

std::string textOf(const char* text)
{
    return text ? text : "";
}

// COLLADA writes matrices row by row for column vectors; the engine keeps
// row vectors, so the matrix read is transposed.
template <class Values>
Matrix44 matrixFrom(const Values& values, std::size_t first)
{
    Matrix44 m;
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            m.m[r][c] = float(values[first + r * 4 + c]);
    return m.transpose();
}

// Where a scene node stands, how it is turned and how large it is.
struct Placement
{
    Vector3 position;
    Quaternion rotation;
    float scale = 1.0f;
    // What the node cannot hold of the matrix; empty when it holds all of it.
    std::string dropped;
};

float rowLength(const Matrix44& m, unsigned row)
{
    // With row vectors, each of the first three rows is the image of one axis, so its length is
    // the scale along that axis.
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

float rowDot(const Matrix44& m, unsigned a, unsigned b)
{
    return m.m[a][0] * m.m[b][0] + m.m[a][1] * m.m[b][1] + m.m[a][2] * m.m[b][2];
}

float determinant3(const Matrix44& m)
{
    // The sign tells a mirrored basis from a plain one and the size tells a flattened one;
    // placementOf needs both answers before it can look for a rotation.
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

bool finite(const Matrix44& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// The rotation nearest to a linear part of positive determinant: the
// orthogonal factor of its polar decomposition, by Newton's iteration.
Matrix44 nearestRotation(const Matrix44& linear)
{
    Matrix44 r = linear;
    for (int i = 0; i < 32; ++i)
    {
        // Each round averages the matrix with its inverse transpose, which leaves a rotation
        // unchanged and pulls other scales towards 1: a scale of 2 goes to 1.25, 1.025 and 1.0003.
        // The matrix must be invertible, which the caller has already made sure of.
        const Matrix44 inverse = r.inverse().transpose();
        float change = 0.0f;
        for (unsigned row = 0; row < 3; ++row)
            for (unsigned col = 0; col < 3; ++col)
            {
                const float next = 0.5f * (r.m[row][col] + inverse.m[row][col]);
                change = std::max(change, std::abs(next - r.m[row][col]));
                r.m[row][col] = next;
            }
        // Rounding can keep the change just above the limit, so the loop is also bounded by its
        // count and then returns the last estimate.
        if (change < 1e-7f)
            break;
    }
    return r;
}

Quaternion normalized(const Quaternion& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A length of zero or one that is not a number gives the default quaternion, so no division by
    // zero gets into the scene.
    return length > 0.0f ? Quaternion(q.x / length, q.y / length, q.z / length, q.w / length) : Quaternion();
}

// The position, rotation and uniform scale nearest to an affine matrix (row
// vectors): what a scene node can hold of it.
Placement placementOf(const Matrix44& m)
{
    Placement placement;
    // Tested first because later comparisons would let such values through; the node then keeps
    // the default position, rotation and scale.
    if (!finite(m))
    {
        placement.dropped = "values that are not finite";
        return placement;
    }
    placement.position = {m.m[3][0], m.m[3][1], m.m[3][2]};
    // The translation is taken out so that the steps below see the linear part alone, as a 4 by 4
    // matrix that can still be inverted.
    Matrix44 linear = m;
    for (unsigned i = 0; i < 3; ++i)
        linear.m[3][i] = linear.m[i][3] = 0.0f;
    linear.m[3][3] = 1.0f;
    const float lengths[3] = {rowLength(linear, 0), rowLength(linear, 1), rowLength(linear, 2)};
    const float largest = std::max({lengths[0], lengths[1], lengths[2]});
    const float mean = (lengths[0] + lengths[1] + lengths[2]) / 3.0f;
    // A matrix that shrinks everything to a point is held exactly by scale 0, so nothing is
    // reported as dropped. It has no direction from which a rotation could be found.
    if (largest == 0.0f)
    {
        placement.scale = 0.0f;
        return placement;
    }
    const float determinant = determinant3(linear);
    // A determinant grows with the cube of the lengths, so the limit does too, and tiny but sound
    // nodes pass. The test is negated so that a result that is not a number also lands here.
    // Scales of 1, 1 and 0 have determinant 0 and are placed with the mean scale of 0.67.
    if (!(std::abs(determinant) > 1e-6f * largest * largest * largest))
    {
        placement.scale = mean;
        placement.dropped = "a flattening";
        return placement;
    }
    std::vector<std::string> dropped;
    if (determinant < 0.0f)
    {
        // The mirror is dropped along the shortest axis.
        const unsigned shortest = unsigned(std::min_element(lengths, lengths + 3) - lengths);
        // Turning one row round makes the determinant positive, which the rotation search needs.
        // For scales 2, 3 and -1 the third row is the shortest and becomes 1.
        for (unsigned col = 0; col < 3; ++col)
            linear.m[shortest][col] = -linear.m[shortest][col];
        dropped.emplace_back("a mirror");
    }
    const Matrix44 rotation = nearestRotation(linear);
    float along = 0.0f;
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned col = 0; col < 3; ++col)
            along += linear.m[row][col] * rotation.m[row][col];
    // The sum measures how far the linear part reaches along the rotation's axes, and a third of
    // it is the uniform scale with the least squared error. For scales 2, 3 and 1 without rotation
    // it is 6 / 3 = 2.
    placement.scale = along / 3.0f;
    placement.rotation = normalized(rotation.toQuaternion());
    if (!finite(rotation) || !std::isfinite(placement.scale))
    {
        placement.rotation = Quaternion();
        placement.scale = mean;
        placement.dropped = "values it cannot decompose";
        return placement;
    }
    constexpr float tolerance = 1e-4f;
    float residual = 0.0f;
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned col = 0; col < 3; ++col)
            residual = std::max(residual, std::abs(linear.m[row][col] - placement.scale * rotation.m[row][col]));
    if (residual > tolerance * largest)
    {
        bool sheared = false;
        for (unsigned a = 0; a < 3; ++a)
            for (unsigned b = a + 1; b < 3; ++b)
                sheared = sheared || std::abs(rowDot(linear, a, b)) > tolerance * lengths[a] * lengths[b];
        dropped.emplace_back(sheared ? "a shear" : "a scale that differs by axis");
    }
    for (std::size_t i = 0; i < dropped.size(); ++i)
        placement.dropped += (i > 0 ? " and " : "") + dropped[i];
    return placement;
}

// A <lookat>: placed at the eye, its -Z axis towards the point looked at and
// its Y axis up; null when the three points give no direction.
std::optional<Matrix44> lookAt(const Vector3& eye, const Vector3& interest, const Vector3& up)
{
    const auto unit = [](const Vector3& v) -> std::optional<Vector3> {
        const float length = std::sqrt(Math::dot(v, v));
        // Written as a negated test so that a length that is not a number is refused along with
        // one that is too short.
        if (!(length > 1e-6f) || !std::isfinite(length))
            return std::nullopt;
        return v * (1.0f / length);
    };
    const std::optional<Vector3> z = unit(eye - interest);
    if (!z)
        return std::nullopt;
    // This fails when up is parallel to the viewing direction or zero. Up need not be a unit
    // vector or at right angles to the view, since y is worked out afresh from z and x.
    const std::optional<Vector3> x = unit(Math::cross(up, *z));
    if (!x)
        return std::nullopt;
    const Vector3 y = Math::cross(*z, *x);
    // An eye at (0,0,5) looking at the origin with up (0,1,0) gives the unit axes and a
    // translation of 5 along Z.
    return Matrix44(x->x, x->y, x->z, 0.0f, y.x, y.y, y.z, 0.0f, z->x, z->y, z->z, 0.0f, eye.x, eye.y, eye.z, 1.0f);
}

std::size_t valuesPerElement(std::size_t values, std::size_t elements)
{
    // Whole division, so left-over values vanish: 13 values over 4 elements still give 3. An empty
    // source gives 0 instead of dividing by zero.
    return elements == 0 ? 0 : values / elements;
}

template <class T>
T convertValue(double value)
{
    if constexpr (std::is_same_v<T, float>)
        return float(value);
    else
        return boost::lexical_cast<std::string>(value);
}

template <class T>
T convertValue(const char* text)
{
    if constexpr (std::is_same_v<T, std::string>)
        return textOf(text);
    else
        return boost::lexical_cast<float>(textOf(text));
}

// A <source>'s values through its accessor; returns the accessor's count.
template <class T>
std::size_t readSource(daeElement* element, std::vector<T>& out)
{
    // Emptied first so that a reused vector never keeps values of an earlier source, even when the
    // accessor turns out to name no elements.
    out.clear();
    domSource* source = as<domSource>(element);
    check(source != nullptr, "source");
    domSource::domTechnique_common* technique = source->getTechnique_common();
    check(technique && technique->getAccessor(), "accessor");
    domAccessor& accessor = *technique->getAccessor();
    daeElement* array = accessor.getSource().getElement();

    // The whole array is converted before the accessor picks from it, so one selection loop below
    // serves numbers, names and references alike. Asking for floats from a name array works only
    // when each of its names reads as a number.
    std::vector<T> values;
    if (domFloat_array* floats = as<domFloat_array>(array))
    {
        const domListOfFloats& list = floats->getValue();
        values.reserve(list.getCount());
        for (std::size_t i = 0; i < list.getCount(); ++i)
            values.push_back(convertValue<T>(double(list[i])));
    }
    else if (domIDREF_array* refs = as<domIDREF_array>(array))
    {
        const xsIDREFS& list = refs->getValue();
        try
        {
            for (std::size_t i = 0; i < list.getCount(); ++i)
                values.push_back(convertValue<T>(list[i].getID()));
        }
        catch (const boost::bad_lexical_cast&)
        {
            fail("Bad lexical_cast when reading from source");
        }
    }
    else if (domName_array* names = as<domName_array>(array))
    {
        const domListOfNames& list = names->getValue();
        try
        {
            for (std::size_t i = 0; i < list.getCount(); ++i)
                values.push_back(convertValue<T>(list[i]));
        }
        catch (const boost::bad_lexical_cast&)
        {
            fail("Bad lexical_cast when reading from source");
        }
    }
    else
    {
        fail("Unsupported source type: <" + std::string(array ? array->getElementName() : "nothing") +
             "> of source \"" + textOf(source->getId()) + "\"");
    }

    const domParam_Array& params = accessor.getParam_array();
    std::size_t elementWidth = 0;
    for (std::size_t p = 0; p < params.getCount(); ++p)
        elementWidth += equals(params[p]->getType(), "float4x4") ? 16 : 1;
    // For a float4x4 parameter the width is 16, otherwise 1. An accessor with parameters X, Y and
    // Z therefore has elements of 3 values, and a stride of 0 falls back to the number of
    // parameters.
    const std::size_t count = std::size_t(accessor.getCount());
    const std::size_t offset = std::size_t(accessor.getOffset());
    const std::size_t stride = accessor.getStride() != 0 ? std::size_t(accessor.getStride()) : params.getCount();
    if (count == 0 || elementWidth == 0)
        return count;
    // Every element the accessor names must lie inside the array.
    const std::size_t available = values.size();
    // Written with subtraction and division so that huge counts cannot overflow. With 12 values,
    // width 3 and stride 3, a count of 4 passes since 3 <= 9 / 3, and a count of 5 fails. A count
    // of 0 has returned already, so count - 1 does not wrap.
    check(offset <= available && elementWidth <= available - offset &&
              (count - 1) <= (available - offset - elementWidth) / std::max<std::size_t>(stride, 1),
          "accessor inside its array");

    out.reserve(count * elementWidth);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::size_t at = offset + i * stride;
        for (std::size_t p = 0; p < params.getCount(); ++p)
        {
            const std::size_t width = equals(params[p]->getType(), "float4x4") ? 16 : 1;
            // In COLLADA a parameter without a name marks values to skip, so they advance the
            // position but are not copied. Callers find the real width from the output size
            // divided by the returned count.
            if (params[p]->getName())
                out.insert(out.end(), values.begin() + std::ptrdiff_t(at), values.begin() + std::ptrdiff_t(at + width));
            at += width;
        }
    }
    return count;
}

// Drops "." elements and folds an element followed by "..".
std::string normalizePath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..")
        {
            // A leading ".." has nothing to fold and is kept, so "a/b/../c" becomes "a/c" while
            // "../c" stays as it is.
            if (!parts.empty() && !parts.back().empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        }
        else if (part != "." && !(part.empty() && !parts.empty()))
        {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            result += '/';
        result += parts[i];
    }
    // Reached by a path such as "/" alone, whose single empty part joins to nothing.
    if (!path.empty() && path[0] == '/' && (result.empty() || result[0] != '/'))
        result.insert(result.begin(), '/');
    return result;
}

std::string withoutExtension(const std::string& path)
{
    const std::filesystem::path p(path);
    // Turns "a/b.dds" into "a/b", written with forward slashes on every platform. Resources are
    // asked for by such names, without an extension.
    return (p.parent_path() / p.stem()).generic_string();
}

template <class T>
boost::intrusive_ptr<AnimationKeys<T>> newKeys()
{
    boost::intrusive_ptr<AnimationKeys<T>> keys;
    if constexpr (std::is_same_v<T, Vector3>)
        keys = new AnimationKeysVector3;
    else if constexpr (std::is_same_v<T, Quaternion>)
        keys = new AnimationKeysQuaternion;
    else
        keys = new AnimationKeysFloat;
    keys->setInterpolator(AnimationKeysInterpolatorLinear<T>::instance());
    return keys;
}

boost::intrusive_ptr<AnimationKeysFloat> floatKeys(const std::vector<Import::FloatKey>& keys, float scale, float offset)
{
    boost::intrusive_ptr<AnimationKeysFloat> track = new AnimationKeysFloat;
    track->setInterpolator(AnimationKeysInterpolatorLinear<float>::instance());
    for (const Import::FloatKey& key : keys)
        track->insertKey((key.value + offset) * scale, key.time, false);
    return track;
}

boost::intrusive_ptr<AnimationKeysFloat> constantKey(float value)
{
    // A track with one key stands in for an axis that is not animated, since the separated
    // animations below are given a track for each of their axes.
    return floatKeys({{value, 0.0f}}, 1.0f, 0.0f);
}

// Engine axis e takes document axis order[e].
std::array<int, 3> axisOrder(int upAxis)
{
    if (upAxis == 1)
        return {0, 2, 1};
    if (upAxis == 2)
        return {1, 0, 2};
    return {0, 1, 2};
}

// The welding key of one triangle corner: position, normal and texture
// channel indices.
using CornerKey = std::array<std::uint32_t, 2 + MaxTexChannels>;

struct CornerKeyHash
{
    std::size_t operator()(const CornerKey& key) const
    {
        std::size_t h = 0;
        for (std::uint32_t v : key)
            h = (h ^ v) * 0x100000001b3ull;
        return h;
    }
};

// How a sampler moves between its keys, and the engine's linear keys that
// play it: a STEP key holds its value up to the next key, a BEZIER segment is
// sampled along its curve.
struct SamplerCurves
{
    std::vector<std::string> interpolations;
    std::vector<float> inTangents;
    std::vector<float> outTangents;

    // Rewrites times and values (width values a key) in place; returns what
    // is played as linear instead, empty when nothing is.
    std::string toLinearKeys(std::vector<float>& times, std::vector<float>& values, std::size_t width) const
    {
        // Values must hold at least width values for each time. The caller checks that first, as
        // the loop below takes addresses into the vector without a test.
        const std::size_t count = times.size();
        if (interpolations.empty() || count == 0)
            return {};
        // Returned before anything is written, so times and values stay as they were and play as
        // plain linear keys.
        if (interpolations.size() != count)
            return std::to_string(interpolations.size()) + " interpolations for " + std::to_string(count) + " keys";
        std::string unplayable;
        std::vector<float> newTimes;
        std::vector<float> newValues;
        newTimes.reserve(count);
        newValues.reserve(count * width);
        const auto key = [&](float time, const float* value) {
            newTimes.push_back(time);
            newValues.insert(newValues.end(), value, value + width);
        };
        for (std::size_t k = 0; k < count; ++k)
        {
            const float* value = &values[k * width];
            key(times[k], value);
            if (k + 1 == count)
                break;
            const std::string& kind = interpolations[k];
            if (kind == "STEP")
            {
                // The next key follows at the same time.
                key(times[k + 1], value);
            }
            else if (kind == "BEZIER")
            {
                // When the tangents cannot be used, no samples are added and the two end keys
                // alone give a straight line. Only the first problem of a track is kept for the
                // message.
                if (!sampleBezier(times, values, width, k, key) && unplayable.empty())
                    unplayable = "BEZIER keys without tangents for every value";
            }
            else if (kind != "LINEAR" && unplayable.empty())
            {
                unplayable = kind + " keys";
            }
        }
        // Replaced only after the loop, because sampling a segment still reads the original keys
        // on both of its sides.
        times = std::move(newTimes);
        values = std::move(newValues);
        return unplayable;
    }

private:
    static constexpr int BezierSamples = 10;

    // Tangents are (time, value) control points, one pair per value, or
    // values alone, placed a third of the way in from each key.
    template <class AddKey>
    bool sampleBezier(const std::vector<float>& times, const std::vector<float>& values, std::size_t width,
                      std::size_t k, AddKey& key) const
    {
        const std::size_t count = times.size();
        const auto perKey = [&](const std::vector<float>& tangents) {
            // A list that does not divide evenly among the keys counts as width 0, which matches
            // neither layout below and so refuses the curve.
            return tangents.size() % count == 0 ? tangents.size() / count : 0;
        };
        // For a translation of 3 values, a key has 6 tangent values when they come as pairs and 3
        // when they are bare. Both sides must use the same layout.
        const std::size_t outWidth = perKey(outTangents), inWidth = perKey(inTangents);
        const bool paired = outWidth == 2 * width && inWidth == 2 * width;
        if (!paired && !(outWidth == width && inWidth == width))
            return false;
        const float t0 = times[k], t1 = times[k + 1];
        // Holding the control times inside the segment keeps the sampled times from running
        // backwards, whatever the tangents say.
        const auto clamped = [&](float t) { return std::clamp(t, std::min(t0, t1), std::max(t0, t1)); };
        // One time curve serves all the values of a key; for paired tangents it comes from the
        // first pair. With bare tangents the control times lie at the thirds, which makes time run
        // evenly along the curve.
        const float c0 = paired ? clamped(outTangents[k * outWidth]) : t0 + (t1 - t0) / 3.0f;
        const float c1 = paired ? clamped(inTangents[(k + 1) * inWidth]) : t1 - (t1 - t0) / 3.0f;
        const auto bezier = [](float p0, float p1, float p2, float p3, float s) {
            const float r = 1.0f - s;
            return r * r * r * p0 + 3.0f * r * r * s * p1 + 3.0f * r * s * s * p2 + s * s * s * p3;
        };
        std::vector<float> value(width);
        // Nine samples lie strictly between the two keys; the keys themselves are written by
        // toLinearKeys and would be doubled if the loop touched 0 or 1.
        for (int i = 1; i < BezierSamples; ++i)
        {
            const float s = float(i) / float(BezierSamples);
            for (std::size_t c = 0; c < width; ++c)
            {
                const float out = paired ? outTangents[k * outWidth + 2 * c + 1] : outTangents[k * outWidth + c];
                const float in = paired ? inTangents[(k + 1) * inWidth + 2 * c + 1] : inTangents[(k + 1) * inWidth + c];
                value[c] = bezier(values[k * width + c], out, in, values[(k + 1) * width + c], s);
            }
            key(bezier(t0, c0, c1, t1, s), value.data());
        }
        return true;
    }
};

// No network access while parsing, and nothing printed by the library: the callers fetch its
// message with lastXmlError and log it under the document's name.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

std::string lastXmlError()
{
    const xmlError* error = xmlGetLastError();
    return error && error->message ? trimmed(error->message) : "not well-formed";
}

} // namespace

// The DOM reads documents as zero-terminated text, which a UTF-16 document
// is not: such a document is handed on re-encoded as UTF-8.
std::string Import::utf8Document(const char* data, std::size_t size) const
{
    // Positions past the end read as 1, which matches none of the patterns, so data of fewer than
    // two bytes is simply not UTF-16.
    const auto byte = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(data[i]) : 1u; };
    // Either a byte order mark in one of the two orders, or an opening "<" with a zero byte beside
    // it for documents that carry no mark.
    const bool utf16 = (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
                       (byte(0) == '<' && byte(1) == 0) || (byte(0) == 0 && byte(1) == '<');
    if (!utf16)
        return std::string(data, size);
    if (size > std::size_t(std::numeric_limits<int>::max()))
        fail("Error while opening DOM from DAE");
    xmlDocPtr document = xmlReadMemory(data, int(size), nullptr, nullptr, ParseOptions);
    if (!document)
    {
        ORB_LOG_ERROR("%s: a UTF-16 document that cannot be read: %s", logName().c_str(), lastXmlError().c_str());
        fail("Error while opening DOM from DAE");
    }
    xmlChar* utf8 = nullptr;
    int utf8Size = 0;
    // The tree is written out again by libxml2, which also makes the XML declaration name UTF-8; a
    // plain conversion of the bytes would leave it claiming the old encoding.
    xmlDocDumpMemoryEnc(document, &utf8, &utf8Size, "UTF-8");
    xmlFreeDoc(document);
    std::string text = utf8 ? std::string(reinterpret_cast<const char*>(utf8), std::size_t(utf8Size)) : "";
    xmlFree(utf8);
    if (text.empty())
    {
        ORB_LOG_ERROR("%s: a UTF-16 document that cannot be turned into UTF-8", logName().c_str());
        fail("Error while opening DOM from DAE");
    }
    return text;
}

std::string urlDecode(std::string_view text)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Only a complete escape is decoded: "a%20b" becomes "a b", from 2 * 16 + 0 = 32. A
        // percent sign without two hex digits after it stays in the text as it is.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0)
        {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

Import::Import(const std::string& animSetName, const std::string& documentPath, Scene& scene)
    : baseFolder_(std::filesystem::path(documentPath).parent_path().generic_string()), animationSetName_(animSetName),
      scene_(scene)
{
}

Import::~Import() = default;

std::unique_ptr<Scene> Import::fromMemory(const std::string& animSetName, const std::string& documentPath,
                                          const char* data, std::size_t size)
{
    // Owned here, outside the try block, so a scene left half built by a failure is freed when
    // null is returned.
    auto scene = std::make_unique<Scene>(documentPath);
    try
    {
        std::lock_guard lock(domMutex());
        prepareDom();
        // Declared after the lock, so the import and the DOM it owns are torn down while the lock
        // is still held.
        Import import(animSetName, documentPath, *scene);
        import.run(data, size);
    }
    catch (const std::exception& error)
    {
        ORB_LOG(LogLevel::Critical, "%s", error.what());
        ORB_LOG(LogLevel::Critical, "Collada file \"%s\" wasn't loaded", documentPath.c_str());
        return nullptr;
    }
    return scene;
}

std::unique_ptr<Scene> Import::fromFile(const std::string& animSetName, const std::string& documentPath)
{
    // A file that does not exist gives null without a word in the log from here; errors inside the
    // document are logged by fromMemory.
    if (!PHYSFS_exists(documentPath.c_str()))
        return nullptr;
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> buffer = PhysFsExt::bufferFromFile(documentPath.c_str(), size);
    if (!buffer)
        return nullptr;
    return fromMemory(animSetName, documentPath, reinterpret_cast<const char*>(buffer.get()), size);
}

void Import::run(const char* data, std::size_t size)
{
    std::string text = utf8Document(data, size);
    // The DOM's URI parser drops references written with backslashes, which
    // the document's file references use as separators; read them as "/".
    std::replace(text.begin(), text.end(), '\\', '/');
    // The DOM's reader loops for ever on some malformed documents, so only
    // well-formed ones reach it.
    if (text.size() > std::size_t(std::numeric_limits<int>::max()))
        fail("Error while opening DOM from DAE");
    // This tree serves only the two checks below and is freed before the DOM parses the same text
    // again for itself.
    xmlDocPtr wellFormed = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, ParseOptions);
    if (!wellFormed)
    {
        ORB_LOG_ERROR("%s: %s", logName().c_str(), lastXmlError().c_str());
        fail("Error while opening DOM from DAE");
    }
    const std::size_t longestName = longestElementName(xmlDocGetRootElement(wellFormed));
    xmlFreeDoc(wellFormed);
    // The DOM copies the names of elements it does not know into 128 bytes.
    if (longestName > longestColladaElementName)
    {
        ORB_LOG_ERROR("COLLADA document \"%s\": an element name of %zu characters", scene_.getName().c_str(),
                      longestName);
        fail("Error while opening DOM from DAE");
    }

    dae_ = std::make_unique<DAE>(nullptr, nullptr, "1.4.1");
    document_ = dae_->openFromMemory141(scene_.getName(), text.c_str());
    if (!document_)
        fail("Error while opening DOM from DAE");

    // The code for the document's up axis is 0 for Y, 1 for Z and 2 for X; a document that states
    // none is taken as Y-up. It must be set before the first node is read, as each conversion
    // depends on it.
    upAxis_ = 0;
    if (domAsset* asset = document_->getAsset(); asset && asset->getUp_axis())
    {
        switch (asset->getUp_axis()->getValue())
        {
        case UPAXISTYPE_X_UP:
            upAxis_ = 2;
            break;
        case UPAXISTYPE_Z_UP:
            upAxis_ = 1;
            break;
        default:
            upAxis_ = 0;
            break;
        }
    }

    // All visual scenes of all libraries are read, and their top nodes become children of the one
    // scene's world node.
    for (std::size_t l = 0; l < document_->getLibrary_visual_scenes_array().getCount(); ++l)
    {
        domLibrary_visual_scenes& library = *document_->getLibrary_visual_scenes_array()[l];
        for (std::size_t s = 0; s < library.getVisual_scene_array().getCount(); ++s)
        {
            domVisual_scene& visualScene = *library.getVisual_scene_array()[s];
            for (std::size_t n = 0; n < visualScene.getNode_array().getCount(); ++n)
                loadSceneNode(*visualScene.getNode_array()[n], scene_.getWorld());
        }
    }
    // Skins find their joints by name among the node records, and a joint may be written after the
    // node that uses it, so controllers wait until all nodes are loaded. Animations come last
    // because they compare and extend what those records hold.
    for (const auto& [node, element] : pendingControllers_)
        attachController(*node, *element);
    loadAnimations();
}

// --- conversions into the engine's Y-up axes ---------------------------------

Vector3 Import::convertVector(const Vector3& v) const
{
    // Exchanging two components is a mirror, so (1, 2, 3) from a Z-up document becomes (1, 3, 2)
    // and the handedness changes. buildMesh makes up for that by reversing the triangles.
    switch (upAxis_)
    {
    case 0:
        return v;
    case 1:
        return {v.x, v.z, v.y};
    case 2:
        return {v.y, v.x, v.z};
    default:
        fail("Unknown up axis");
    }
}

// The matrix as it acts in engine axes: the axis swap on both sides.
Matrix44 Import::convertMatrix(const Matrix44& m) const
{
    const std::array<int, 3> order = axisOrder(upAxis_);
    // The fourth row and column map to themselves, so the translation stays in row 3. In a Z-up
    // document its Z part, m[3][2], arrives at result[3][1], the engine's Y.
    const auto axis = [&](unsigned i) { return i < 3 ? unsigned(order[i]) : i; };
    Matrix44 result;
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned col = 0; col < 4; ++col)
            result.m[row][col] = m.m[axis(row)][axis(col)];
    return result;
}

// --- nodes -----------------------------------------------------------------------

void Import::loadSceneNode(domNode& element, SceneNode& parent)
{
    const std::string name = element.getName() ? element.getName() : "noname";
    SceneNode* node = nullptr;
    bool camera = false;
    if (element.getType() == NODETYPE_JOINT)
    {
        node = scene_.createBone(CrcString(name));
    }
    else if (element.getType() == NODETYPE_NODE)
    {
        // A node with geometry is a plain node whatever else it holds.
        const bool geometry = element.getInstance_geometry_array().getCount() > 0;
        if (!geometry && element.getInstance_controller_array().getCount() > 0)
        {
            node = scene_.createNode(CrcString(name));
            // The DOM element is kept beside the node, since attachController reads the
            // controllers from it after all nodes are done. It stays valid because the document is
            // held by this import.
            if (node)
                pendingControllers_.emplace_back(node, &element);
        }
        else if (!geometry && element.getInstance_camera_array().getCount() > 0)
        {
            node = createCamera(element, name);
            // False when createCamera could only make a plain node, which then must not get the
            // camera turn.
            camera = node && node->getType() != SNT_Node;
        }
        else
        {
            node = scene_.createNode(CrcString(name));
        }
    }
    else
    {
        fail("Unknown NODETYPE_");
    }
    check(node != nullptr, "sceneNode");
    // Attached at once so that a later failure frees it with the scene.
    parent.attachChild(*node);
    if (element.getType() == NODETYPE_NODE)
        attachGeometries(element, *node, name);

    NodeRecord record;
    record.sceneNode = node;
    // Taken from the depth at this moment, so nodes nested inside an instanced node are marked as
    // placements too.
    record.instanced = instanceDepth_ > 0;
    // Registered under the index the record is about to get. The push must come before the
    // children are loaded, because each child adds a record of its own.
    registerRecord(element, nodeRecords_.size());
    readTransform(element, record, name);
    // Done after readTransform, which overwrites the node's rotation and would undo the turn.
    if (camera)
    {
        Quaternion rotation = node->getRotation();
        rotation.rotateAroundX(CameraTurn);
        node->setRotation(rotation);
    }
    nodeRecords_.push_back(std::move(record));

    const auto instanceError = [&name](const std::string& url, const char* what) {
        return "instance_node \"" + url + "\" of node \"" + name + "\" " + what;
    };
    // The nodes now being loaded, from the top node down to this one. An instance that leads back
    // to one of them would recurse without end, while the same target placed twice side by side is
    // allowed.
    loading_.push_back(&element);
    for (std::size_t c = 0; c < element.getNode_array().getCount(); ++c)
        loadSceneNode(*element.getNode_array()[c], *node);
    for (std::size_t i = 0; i < element.getInstance_node_array().getCount(); ++i)
    {
        domInstance_node& instance = *element.getInstance_node_array()[i];
        const std::string url = textOf(instance.getUrl().getOriginalURI());
        domNode* target = as<domNode>(instance.getUrl().getElement());
        if (!target)
            fail(instanceError(url, "names no node"));
        if (std::find(loading_.begin(), loading_.end(), target) != loading_.end())
            fail(instanceError(url, "places a node inside itself"));
        // While the depth is above zero, new records are marked as placements, and their names
        // give way to those of nodes that stand in the scene itself.
        ++instanceDepth_;
        loadSceneNode(*target, *node);
        --instanceDepth_;
    }
    loading_.pop_back();
}

void Import::registerRecord(const domNode& element, std::size_t index)
{
    // Nested instances can multiply nodes without end.
    if (index >= MaxNodes)
        fail("More than " + std::to_string(MaxNodes) + " nodes");
    const auto enter = [&](std::map<std::string, std::size_t>& names, const char* key, const char* checkText) {
        if (!key)
            return;
        const auto [it, added] = names.emplace(key, index);
        // A node placed several times keeps the names of its first placement;
        // the scene's own node takes them back from a placement of it.
        if (added || instanceDepth_ > 0)
            return;
        // Outside an instance, a name that is already taken is accepted only when its holder is a
        // placed copy. Two ordinary nodes with the same name, sid or id therefore end the import,
        // as joints and channels could not tell them apart.
        check(nodeRecords_[it->second].instanced, checkText);
        it->second = index;
    };
    enter(name2Nodes_, element.getName(), "name2Nodes_.find(node.getName()) == name2Nodes_.end()");
    enter(sid2Nodes_, element.getSid(), "sid2Nodes_.find(node.getSid()) == sid2Nodes_.end()");
    // Three separate tables, because they answer different questions: channels look nodes up by
    // id, and skins look joints up by sid and name. A key the element lacks is left out of its
    // table.
    enter(id2Nodes_, element.getId(), "id2Nodes_.find(node.getId()) == id2Nodes_.end()");
}

// The transform elements compose in document order, each applied to the
// node before the ones written ahead of it; the node takes what it can hold
// of the product.
void Import::readTransform(domNode& element, NodeRecord& record, const std::string& name)
{
    Matrix44 local;
    bool translated = false;
    bool skewed = false;
    bool lookatIgnored = false;
    const daeElementRefArray& contents = element.getContents();
    for (std::size_t i = 0; i < contents.getCount(); ++i)
    {
        daeElement* child = contents[i];
        // Begins as a transform that changes nothing, so each branch fills in just the entries it
        // is about.
        Matrix44 step;
        if (auto* translate = as<domTranslate>(child))
        {
            const domFloat3& v = translate->getValue();
            check(v.getCount() == 3, "translate->getValue().getCount() == 3");
            const Vector3 offset{float(v[0]), float(v[1]), float(v[2])};
            step.m[3][0] = offset.x;
            step.m[3][1] = offset.y;
            step.m[3][2] = offset.z;
            // Only the first translation is remembered, already in engine axes. It supplies the
            // still axes when an animation moves only some of X, Y and Z.
            if (!translated)
                record.position = convertVector(offset);
            translated = true;
            // The number stored under a sid tells readChannel what a channel aimed at it animates:
            // 0, 1 and 2 are rotations about X, Y and Z, 3 is a translation and 4 a whole matrix.
            // A scale is not entered, so channels aimed at one find nothing.
            if (translate->getSid())
                record.sids[translate->getSid()] = 3;
        }
        else if (auto* rotate = as<domRotate>(child))
        {
            const domFloat4& v = rotate->getValue();
            check(v.getCount() == 4, "rotate->getValue().getCount() == 4");
            const Vector3 axis{float(v[0]), float(v[1]), float(v[2])};
            const float length = std::sqrt(Math::dot(axis, axis));
            const float angle = float(v[3]) * DegreesToRadians;
            // A zero axis cannot be normalised, so such a rotation leaves the step unchanged.
            if (length > 0.0f)
                step = Matrix44::fromQuaternion(Quaternion::fromAxisAngle(axis * (1.0f / length), angle));
            if (rotate->getSid())
            {
                int kind = -1;
                // The comparison is exact: a rotation about a slanted or reversed axis still
                // counts in the node's placement but cannot be animated, since tracks exist only
                // for the three positive axes.
                if (v[0] == 1.0 && v[1] == 0.0 && v[2] == 0.0)
                    kind = 0;
                else if (v[0] == 0.0 && v[1] == 1.0 && v[2] == 0.0)
                    kind = 1;
                else if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 1.0)
                    kind = 2;
                if (kind < 0)
                {
                    ORB_LOG(LogLevel::Critical, "Unknown rotation axis");
                }
                else
                {
                    record.sids[rotate->getSid()] = kind;
                    record.rotation[kind] = angle;
                    // Kept in document order with repeats. The order decides later whether
                    // separate angle tracks can play these rotations or whether they must be
                    // composed into whole ones.
                    record.rotateKinds.push_back(kind);
                }
            }
        }
        else if (auto* scale = as<domScale>(child))
        {
            const domFloat3& v = scale->getValue();
            check(v.getCount() == 3, "scale->getValue().getCount() == 3");
            for (unsigned axis = 0; axis < 3; ++axis)
                step.m[axis][axis] = float(v[axis]);
        }
        else if (auto* matrix = as<domMatrix>(child))
        {
            check(matrix->getValue().getCount() == 16, "matrixNode->getValue().getCount() == 16");
            step = matrixFrom(matrix->getValue(), 0);
            if (matrix->getSid())
                record.sids[matrix->getSid()] = 4;
        }
        else if (auto* look = as<domLookat>(child))
        {
            const domFloat3x3& v = look->getValue();
            check(v.getCount() == 9, "lookat->getValue().getCount() == 9");
            const auto point = [&](std::size_t first) {
                return Vector3{float(v[first]), float(v[first + 1]), float(v[first + 2])};
            };
            const std::optional<Matrix44> placed = lookAt(point(0), point(3), point(6));
            if (!placed)
            {
                lookatIgnored = true;
                continue;
            }
            step = *placed;
        }
        else if (as<domSkew>(child))
        {
            skewed = true;
            continue;
        }
        else
        {
            continue;
        }
        // With row vectors the factor on the left acts first, so each new element goes in front. A
        // translation followed by a scale scales the node and then moves it.
        local = Matrix44::multiply(step, local);
    }
    if (skewed)
        ORB_LOG_WARNING("%s: the <skew> of node \"%s\" is not read", logName().c_str(), name.c_str());
    if (lookatIgnored)
        ORB_LOG_WARNING("%s: a <lookat> of node \"%s\" gives no direction and is not read", logName().c_str(),
                        name.c_str());
    // The whole product is converted and split at once, because a shear or mirror may appear or
    // cancel only when all the elements are combined.
    const Placement placement = placementOf(convertMatrix(local));
    if (!placement.dropped.empty())
        ORB_LOG_WARNING("%s: node \"%s\" has %s, which a scene node cannot hold; it keeps the nearest placement",
                        logName().c_str(), name.c_str(), placement.dropped.c_str());
    record.sceneNode->setPosition(placement.position);
    record.sceneNode->setRotation(placement.rotation);
    record.sceneNode->setScale(placement.scale);
}

SceneNode* Import::createCamera(domNode& element, const std::string& name)
{
    domCamera* camera = as<domCamera>(element.getInstance_camera_array()[0]->getUrl().getElement());
    check(camera != nullptr, "domCameraPtr");
    domCamera::domOptics* optics = camera->getOptics();
    domCamera::domOptics::domTechnique_common* technique = optics ? optics->getTechnique_common() : nullptr;
    if (technique && technique->getPerspective())
    {
        auto* perspective = technique->getPerspective().cast();
        float fov = 0.0f;
        // The engine camera is given a horizontal angle in degrees, so xfov is used as it stands
        // and wins when both are present.
        if (perspective->getXfov())
        {
            fov = float(perspective->getXfov()->getValue());
        }
        else if (perspective->getYfov())
        {
            // Without an aspect ratio the picture is the logical resolution's 4:3.
            const float aspect =
                perspective->getAspect_ratio() ? float(perspective->getAspect_ratio()->getValue()) : 4.0f / 3.0f;
            const float halfY = float(perspective->getYfov()->getValue()) * DegreesToRadians / 2.0f;
            // The aspect ratio applies to tangents and not to angles: a vertical 45 degrees at 4:3
            // gives 2 * atan(1.333 * 0.414), about 57.8 degrees, where plain scaling would give
            // 60.
            fov = 2.0f * std::atan(aspect * std::tan(halfY)) / DegreesToRadians;
        }
        else
        {
            fail("Camera \"" + textOf(camera->getId()) + "\" has neither xfov nor yfov");
        }
        const float nearPlane = perspective->getZnear() ? float(perspective->getZnear()->getValue()) : 0.1f;
        const float farPlane = perspective->getZfar() ? float(perspective->getZfar()->getValue()) : 1000.0f;
        return scene_.createCameraPerspective(CrcString(name), fov, nearPlane, farPlane);
    }
    if (technique && technique->getOrthographic())
    {
        auto* ortho = technique->getOrthographic().cast();
        float width = 1.0f, height = 1.0f, nearPlane = 0.1f, farPlane = 1000.0f;
        int mode = 0;
        if (ortho->getXmag() && ortho->getYmag())
        {
            // The document states half the width and half the height of the view, hence the
            // doubling.
            width = 2.0f * float(ortho->getXmag()->getValue());
            height = 2.0f * float(ortho->getYmag()->getValue());
        }
        else if (ortho->getAspect_ratio())
        {
            const float aspect = float(ortho->getAspect_ratio()->getValue());
            if (ortho->getXmag())
            {
                width = 2.0f * float(ortho->getXmag()->getValue());
                // The side that is missing follows from the aspect ratio, width over height: an
                // xmag of 4 with a ratio of 2 gives 8 by 4. The mode records which side was
                // stated, 1 for the width and 2 for the height.
                height = width / aspect;
                mode = 1;
            }
            else if (ortho->getYmag())
            {
                height = 2.0f * float(ortho->getYmag()->getValue());
                width = aspect * height;
                mode = 2;
            }
        }
        if (ortho->getZnear())
            nearPlane = float(ortho->getZnear()->getValue());
        if (ortho->getZfar())
            farPlane = float(ortho->getZfar()->getValue());
        return scene_.createCameraOrtho(CrcString(name), width, height, nearPlane, farPlane, mode);
    }
    ORB_LOG(LogLevel::Critical, "Collada::Import: camera \"%s\" should be loaded in different way", name.c_str());
    // The node is still created so that its children have a parent, and the changed name makes it
    // easy to spot.
    return scene_.createNode(CrcString(name + "(corrupted)"));
}

// --- geometry and materials --------------------------------------------------

void Import::attachGeometries(domNode& element, SceneNode& node, const std::string& name)
{
    for (std::size_t g = 0; g < element.getInstance_geometry_array().getCount(); ++g)
    {
        domInstance_geometry& instance = *element.getInstance_geometry_array()[g];
        // The blocks come from the cache when another node already uses this geometry, so several
        // nodes can share meshes while each still gets material instances of its own choice.
        const std::vector<MeshBlock>& blocks = loadGeometry(instance.getUrl().getElement(), nullptr);
        for (const MeshBlock& block : blocks)
        {
            check(block.mesh != nullptr, "mesh");
            boost::intrusive_ptr<MaterialInst> material =
                boundMaterial(instance.getBind_material(), block.symbol, name);
            auto* component = new MeshComponent(block.mesh->createInst(material.get()).get());
            component->setSecondFlag(true);
            node.attachComponent(component);
        }
    }
}

std::string Import::logName() const
{
    return "COLLADA document \"" + scene_.getName() + "\"";
}

boost::intrusive_ptr<MaterialInst> Import::defaultMaterial() const
{
    // Without a material manager (no device) meshes are placed undrawn.
    if (!MaterialMan::isInitialized())
        return nullptr;
    return MaterialMan::instance()->loadResource("material_cannot_be_loaded")->createInst();
}

// The material an instance binds to a face list's symbol; the default one
// when the instance binds none.
boost::intrusive_ptr<MaterialInst> Import::boundMaterial(daeElement* bindElement, const std::string& symbol,
                                                         const std::string& nodeName)
{
    domBind_material* bind = as<domBind_material>(bindElement);
    if (!bind || !bind->getTechnique_common())
        return defaultMaterial();
    const domInstance_material_Array& materials = bind->getTechnique_common()->getInstance_material_array();
    for (std::size_t m = 0; m < materials.getCount(); ++m)
        if (textOf(materials[m]->getSymbol()) == symbol)
            return loadMaterial(materials[m]->getTarget().getElement());
    // A face list that names no symbol takes the only material bound.
    if (symbol.empty() && materials.getCount() == 1)
        return loadMaterial(materials[0]->getTarget().getElement());
    ORB_LOG_WARNING("%s: node \"%s\" binds no material to the symbol \"%s\"; the default material is used",
                    logName().c_str(), nodeName.c_str(), symbol.c_str());
    return defaultMaterial();
}

namespace
{

// A null result also tells loadGeometry that an element of the mesh is no face list it reads, such
// as lines or the vertices. A new kind of list must be added here, in materialOf and among the
// branches of loadGeometry together.
const domInputLocalOffset_Array* inputsOf(daeElement* element)
{
    if (auto* triangles = as<domTriangles>(element))
        return &triangles->getInput_array();
    if (auto* polylist = as<domPolylist>(element))
        return &polylist->getInput_array();
    if (auto* polygons = as<domPolygons>(element))
        return &polygons->getInput_array();
    if (auto* strips = as<domTristrips>(element))
        return &strips->getInput_array();
    if (auto* fans = as<domTrifans>(element))
        return &fans->getInput_array();
    return nullptr;
}

const char* materialOf(daeElement* element)
{
    if (auto* triangles = as<domTriangles>(element))
        return triangles->getMaterial();
    if (auto* polylist = as<domPolylist>(element))
        return polylist->getMaterial();
    if (auto* polygons = as<domPolygons>(element))
        return polygons->getMaterial();
    if (auto* strips = as<domTristrips>(element))
        return strips->getMaterial();
    if (auto* fans = as<domTrifans>(element))
        return fans->getMaterial();
    return nullptr;
}

std::size_t strideOf(const domInputLocalOffset_Array& inputs)
{
    // Index values for all inputs are interleaved, so the stride is one more than the highest
    // offset. A vertex at offset 0 with normal and texture both at offset 1 gives 2. It is never
    // below 1, which keeps the divisions by it valid.
    std::size_t stride = 1;
    for (std::size_t i = 0; i < inputs.getCount(); ++i)
    {
        const std::size_t offset = std::size_t(inputs[i]->getOffset());
        check(offset < 64, "input offset below 64");
        stride = std::max(stride, offset + 1);
    }
    return stride;
}

// Copies whole corners (stride index values each) of one <p> into a triangle list.
class CornerWriter
{
public:
    CornerWriter(const domP* p, std::size_t stride, std::vector<std::uint64_t>& out)
        : values_(p ? &p->getValue() : nullptr), stride_(stride), out_(out)
    {
    }

    // Rounds down, so an incomplete corner at the end of the list is never counted. The writing
    // methods do not check their indices; callers have to stay below this number.
    std::size_t available() const { return values_ ? std::size_t(values_->getCount()) / stride_ : 0; }

    void corner(std::size_t index)
    {
        for (std::size_t s = 0; s < stride_; ++s)
            out_.push_back((*values_)[index * stride_ + s]);
    }

    // Convex polygons and fans: every triangle shares the first corner.
    void fan(std::size_t first, std::size_t count)
    {
        // Five corners give the triangles 0 1 2, 0 2 3 and 0 3 4. Fewer than three give none, and
        // the test on i + 1 avoids a subtraction that would wrap for a count of 0.
        for (std::size_t i = 1; i + 1 < count; ++i)
        {
            corner(first);
            corner(first + i);
            corner(first + i + 1);
        }
    }

    // Every second triangle of a strip is turned back to keep the strip's winding.
    void strip(std::size_t count)
    {
        // Five corners give 0 1 2, then 2 1 3 with its first two exchanged, then 2 3 4.
        for (std::size_t i = 0; i + 2 < count; ++i)
        {
            corner(i % 2 == 0 ? i : i + 1);
            corner(i % 2 == 0 ? i + 1 : i);
            corner(i + 2);
        }
    }

private:
    const domListOfUInts* values_;
    std::size_t stride_;
    std::vector<std::uint64_t>& out_;
};

std::uint32_t indexAt(const std::vector<std::uint64_t>& corners, std::size_t at, std::size_t limit)
{
    const std::uint64_t value = corners[at];
    // Compared while still 64 bits wide, so that an oversized index cannot shrink into a valid one
    // when it is narrowed.
    check(value < limit, "index inside its source");
    return std::uint32_t(value);
}

} // namespace

const std::vector<Import::MeshBlock>& Import::loadGeometry(daeElement* element, const SkinData* skin)
{
    if (const auto cached = meshCache_.find(element); cached != meshCache_.end())
    {
        // A mesh built for another skin must not name joints this one lacks.
        if (skin)
            check(cached->second.jointsUsed <= skin->jointCount, "v[indexV] < bones.size()");
        return cached->second.blocks;
    }
    domGeometry* geometry = as<domGeometry>(element);
    check(geometry != nullptr, "domGeom");
    CachedMesh& entry = meshCache_[element];
    // Kept with the mesh so that later skins can be compared with it; a mesh built without a skin
    // needs no joints.
    entry.jointsUsed = skin ? skin->jointsUsed : 0;

    domMesh* mesh = geometry->getMesh();
    const std::size_t listCount = mesh ? mesh->getContents().getCount() : 0;
    for (std::size_t l = 0; l < listCount; ++l)
    {
        daeElement* list = mesh->getContents()[l];
        const domInputLocalOffset_Array* inputs = inputsOf(list);
        if (!inputs)
            continue;
        FaceList faces;
        faces.element = list;
        faces.geometry = textOf(geometry->getId());
        faces.stride = strideOf(*inputs);
        if (auto* triangles = as<domTriangles>(list))
        {
            CornerWriter writer(triangles->getP(), faces.stride, faces.corners);
            const domUint count = triangles->getCount();
            // The count is held against a division and not multiplied by 3 first, so the loop
            // bound below cannot overflow.
            check(count <= writer.available() / 3, "<p> holds every corner");
            for (std::size_t c = 0; c < std::size_t(count) * 3; ++c)
                writer.corner(c);
        }
        else if (auto* polylist = as<domPolylist>(list))
        {
            CornerWriter writer(polylist->getP(), faces.stride, faces.corners);
            static const domListOfUInts noCounts;
            const domListOfUInts& vcount = polylist->getVcount() ? polylist->getVcount()->getValue() : noCounts;
            // Corners already given to earlier polygons. It never exceeds what is available, so
            // the subtraction in the check does not wrap.
            std::size_t used = 0;
            for (std::size_t k = 0; k < vcount.getCount(); ++k)
            {
                // Stops at absurd counts before the sum can wrap.
                check(vcount[k] <= writer.available() - used, "<p> holds every corner");
                // Each polygon becomes a fan of triangles, a quad two of them. A polygon of one or
                // two corners adds none, but its corners are still stepped over.
                writer.fan(used, std::size_t(vcount[k]));
                used += std::size_t(vcount[k]);
            }
        }
        else if (auto* polygons = as<domPolygons>(list))
        {
            for (std::size_t p = 0; p < polygons->getP_array().getCount(); ++p)
            {
                CornerWriter writer(polygons->getP_array()[p], faces.stride, faces.corners);
                writer.fan(0, writer.available());
            }
            if (polygons->getPh_array().getCount() > 0)
                ORB_LOG_WARNING("%s: %zu polygons with holes of geometry \"%s\" left out (holes are not read)",
                                logName().c_str(), std::size_t(polygons->getPh_array().getCount()),
                                textOf(geometry->getId()).c_str());
        }
        else if (auto* strips = as<domTristrips>(list))
        {
            for (std::size_t p = 0; p < strips->getP_array().getCount(); ++p)
            {
                CornerWriter writer(strips->getP_array()[p], faces.stride, faces.corners);
                writer.strip(writer.available());
            }
        }
        else if (auto* fans = as<domTrifans>(list))
        {
            for (std::size_t p = 0; p < fans->getP_array().getCount(); ++p)
            {
                CornerWriter writer(fans->getP_array()[p], faces.stride, faces.corners);
                writer.fan(0, writer.available());
            }
        }
        MeshPtr built = buildMesh(faces, skin);
        // Each face list becomes a mesh of its own with its material symbol, because a material is
        // bound for a whole mesh.
        entry.blocks.push_back({built, textOf(materialOf(list))});
    }
    if (entry.blocks.empty())
    {
        ORB_LOG_WARNING("%s: geometry \"%s\" has no faces", logName().c_str(), textOf(geometry->getId()).c_str());
        // An empty mesh is entered instead, so callers never meet an empty block list and the node
        // still gets a component.
        entry.blocks.push_back({buildMesh(FaceList{}, skin), ""});
    }
    return entry.blocks;
}

MeshPtr Import::buildMesh(const FaceList& faces, const SkinData* skin)
{
    RenderSystem* renderSystem = RenderSystem::instance();
    // Skinned geometry goes into a dynamic mesh and the rest into a static one.
    MeshPtr mesh = skin ? static_cast<Mesh*>(renderSystem->createDynamicMesh(PT_TriangleList))
                        : static_cast<Mesh*>(renderSystem->createStaticMesh(PT_TriangleList));
    check(mesh != nullptr, "mesh");
    if (!faces.element)
        return mesh;

    std::vector<float> positionsRaw;
    std::vector<float> normalsRaw;
    std::vector<std::vector<float>> texCoordsRaw;
    std::vector<std::uint32_t> texCoordsDimensions;
    std::vector<std::size_t> texCoordsOffsets;
    std::size_t positionsOffset = 0;
    std::size_t normalsOffset = 0;
    bool hasPositions = false;
    bool hasNormals = false;

    const std::string faceText = "Faces of geometry \"" + faces.geometry + "\"";
    // Vectors are read three values at a time.
    const auto threeValues = [&](const char* what, std::size_t perElement) {
        // An element of 6 values passes too and is then read as two vectors. An empty source also
        // passes, and any index into it fails later against a limit of 0.
        if (perElement % 3 != 0)
            fail(std::string(what) + " of geometry \"" + faces.geometry + "\" have " + std::to_string(perElement) +
                 " values per element (3 are read)");
    };
    const auto readNormals = [&](domInputLocalOffset* input, domInputLocal* local, std::size_t offset) {
        const std::size_t groupRead =
            readSource(input ? input->getSource().getElement() : local->getSource().getElement(), normalsRaw);
        threeValues("Normals", valuesPerElement(normalsRaw.size(), groupRead));
        normalsOffset = offset;
        hasNormals = true;
    };
    const auto readTexCoords = [&](daeElement* sourceElement, std::size_t offset) {
        // Checked before the channel is added, since the welding key and the limits have room for
        // just this many.
        if (texCoordsRaw.size() == MaxTexChannels)
            fail(faceText + " have more than 8 TEXCOORD inputs");
        texCoordsRaw.emplace_back();
        const std::size_t groupRead = readSource(sourceElement, texCoordsRaw.back());
        const std::size_t dimensions = valuesPerElement(texCoordsRaw.back().size(), groupRead);
        if (dimensions < 1 || dimensions > 4)
            fail("Texture coordinates of geometry \"" + faces.geometry + "\" have " + std::to_string(dimensions) +
                 " values per element (1 to 4 are read)");
        texCoordsDimensions.push_back(std::uint32_t(dimensions));
        texCoordsOffsets.push_back(offset);
    };

    // The pointer is sure to be there: loadGeometry skips elements without inputs, and the empty
    // face list has returned above.
    const domInputLocalOffset_Array& inputs = *inputsOf(const_cast<daeElement*>(faces.element));
    for (std::size_t i = 0; i < inputs.getCount(); ++i)
    {
        domInputLocalOffset& input = *inputs[i];
        const std::size_t offset = std::size_t(input.getOffset());
        if (equals(input.getSemantic(), "VERTEX"))
        {
            domVertices* vertices = as<domVertices>(input.getSource().getElement());
            check(vertices != nullptr, "vertices");
            // The vertex inputs share the VERTEX index.
            for (std::size_t v = 0; v < vertices->getInput_array().getCount(); ++v)
            {
                domInputLocal& local = *vertices->getInput_array()[v];
                if (equals(local.getSemantic(), "POSITION"))
                {
                    const std::size_t groupRead = readSource(local.getSource().getElement(), positionsRaw);
                    threeValues("Positions", valuesPerElement(positionsRaw.size(), groupRead));
                    // The position has no index of its own: it takes the offset of the VERTEX
                    // input that leads to it, as do normals and texture coordinates written inside
                    // the vertices element.
                    positionsOffset = offset;
                    hasPositions = true;
                }
                else if (equals(local.getSemantic(), "NORMAL"))
                {
                    readNormals(nullptr, &local, offset);
                }
                else if (equals(local.getSemantic(), "TEXCOORD"))
                {
                    readTexCoords(local.getSource().getElement(), offset);
                }
            }
            if (!hasPositions)
                fail("Vertices \"" + textOf(vertices->getId()) + "\" have no POSITION input");
        }
        else if (equals(input.getSemantic(), "NORMAL"))
        {
            readNormals(&input, nullptr, offset);
        }
        else if (equals(input.getSemantic(), "TEXCOORD"))
        {
            readTexCoords(input.getSource().getElement(), offset);
        }
    }
    check(texCoordsDimensions.size() == texCoordsRaw.size() && texCoordsRaw.size() == texCoordsOffsets.size(),
          "texCoordsDimentions.size() == texCoordsRaw.size() && texCoordsRaw.size() == texCoordsOffsets.size()");
    if (!hasPositions)
        fail(faceText + " have no VERTEX input");

    // Every index must name an element of its source (and of the skin).
    std::size_t positionLimit = positionsRaw.size() / 3;
    if (skin)
        positionLimit = std::min(positionLimit, skin->boneIndices.size());
    const std::size_t normalLimit = normalsRaw.size() / 3;
    std::array<std::size_t, MaxTexChannels> texLimits{};
    for (std::size_t t = 0; t < texCoordsRaw.size(); ++t)
        texLimits[t] = texCoordsRaw[t].size() / texCoordsDimensions[t];

    const std::size_t corners = faces.corners.size() / faces.stride;
    // Corners that agree in all their indices become one vertex. A quad split into two triangles
    // has 6 corners and, when the shared corners match in normal and texture too, 4 vertices.
    std::unordered_map<CornerKey, std::uint32_t, CornerKeyHash> welded;
    std::vector<CornerKey> vertices;
    std::vector<std::uint32_t> realIndices;
    realIndices.reserve(corners);
    for (std::size_t c = 0; c < corners; ++c)
    {
        const std::size_t base = c * faces.stride;
        // Starts as zeros, so slots of inputs the faces lack are equal in all keys and do not keep
        // corners apart.
        CornerKey key{};
        key[0] = indexAt(faces.corners, base + positionsOffset, positionLimit);
        if (hasNormals)
            key[1] = indexAt(faces.corners, base + normalsOffset, normalLimit);
        for (std::size_t t = 0; t < texCoordsRaw.size(); ++t)
            key[2 + t] = indexAt(faces.corners, base + texCoordsOffsets[t], texLimits[t]);
        // The number offered is the next free vertex; when the key is already known, the map keeps
        // the old number and that one goes into the index list.
        const auto [it, added] = welded.emplace(key, std::uint32_t(vertices.size()));
        if (added)
            vertices.push_back(key);
        realIndices.push_back(it->second);
    }
    check(realIndices.size() % 3 == 0, "(realIndices.size() % 3) == 0");
    // The axis swap mirrors the geometry; reversed winding keeps faces front-facing.
    if (upAxis_ != 0)
        for (std::size_t t = 0; t + 2 < realIndices.size(); t += 3)
            std::swap(realIndices[t], realIndices[t + 1]);

    mesh->lockIndices().setIndices(realIndices.data(), std::uint32_t(realIndices.size()));
    mesh->unlockIndices();

    MeshVertexData& data = mesh->lockVertices();
    std::uint32_t flags = 0;
    if (hasNormals)
        flags |= MeshVertexData::VF_Normals;
    if (skin)
    {
        flags |= MeshVertexData::VF_BlendWeights;
        data.setNumWeights(skin->influenceCount);
    }
    data.setFormat(flags, std::uint32_t(texCoordsRaw.size()));
    for (std::size_t t = 0; t < texCoordsRaw.size(); ++t)
        data.setTexChannelDimensions(std::uint32_t(t), texCoordsDimensions[t]);
    data.setNumVertices(std::uint32_t(vertices.size()));
    Vector3* positions = data.getPositions();
    Vector3* normals = data.getNormals();
    std::uint32_t* boneIndices = data.getBoneIndices();
    float* weights = data.getWeights();
    for (std::size_t v = 0; v < vertices.size(); ++v)
    {
        const CornerKey& key = vertices[v];
        const float* p = &positionsRaw[std::size_t(key[0]) * 3];
        positions[v] = convertVector({p[0], p[1], p[2]});
        if (skin)
        {
            // Bone data is looked up by the original position index, not by the welded vertex
            // number, so a position split by normals or texture seams carries the same bones in
            // each of its vertices.
            boneIndices[v] = skin->boneIndices[key[0]];
            if (weights)
                std::copy_n(&skin->weights[std::size_t(key[0]) * skin->influenceCount], skin->influenceCount,
                            &weights[v * skin->influenceCount]);
        }
        if (normals)
        {
            const float* n = &normalsRaw[std::size_t(key[1]) * 3];
            normals[v] = convertVector({n[0], n[1], n[2]});
        }
        for (std::size_t t = 0; t < texCoordsRaw.size(); ++t)
        {
            const std::uint32_t dims = texCoordsDimensions[t];
            const float* source = &texCoordsRaw[t][std::size_t(key[2 + t]) * dims];
            float* target = data.getTexChannelCoords(std::uint32_t(t)) + v * dims;
            std::copy_n(source, dims, target);
            if (dims >= 2)
                target[1] = 1.0f - target[1];
        }
    }
    mesh->unlockVertices();
    return mesh;
}

std::string Import::resolveReference(const std::string& reference) const
{
    // Decoded before the separators are replaced, because an escaped backslash appears only now;
    // the plain ones were already changed in the document text.
    std::string path = urlDecode(reference);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!baseFolder_.empty())
        path = baseFolder_ + "/" + path;
    // With the base folder "models/ship", the reference "../textures/hull%20a.dds" ends as
    // "models/textures/hull a".
    return withoutExtension(normalizePath(path));
}

boost::intrusive_ptr<MaterialInst> Import::loadMaterial(daeElement* element)
{
    domMaterial* material = as<domMaterial>(element);
    check(material != nullptr, "material");
    domInstance_effect* instanceEffect = material->getInstance_effect();
    std::string reference;
    domEffect* effect = nullptr;
    if (instanceEffect)
    {
        effect = as<domEffect>(instanceEffect->getUrl().getElement());
        check(effect != nullptr, "effect");
        // Where the material file is named depends on the exporter's form: without extra elements
        // it is the include of the Cg profile, otherwise the import element under the NV_import
        // technique. When there are several, the last one read is used.
        if (effect->getExtra_array().getCount() == 0)
        {
            for (std::size_t p = 0; p < effect->getFx_profile_abstract_array().getCount(); ++p)
            {
                domProfile_CG* profile = as<domProfile_CG>(effect->getFx_profile_abstract_array()[p]);
                if (!profile)
                    continue;
                for (std::size_t i = 0; i < profile->getInclude_array().getCount(); ++i)
                    reference = urlDecode(textOf(profile->getInclude_array()[i]->getUrl().getOriginalURI()));
            }
        }
        else
        {
            for (std::size_t e = 0; e < effect->getExtra_array().getCount(); ++e)
            {
                domExtra& extra = *effect->getExtra_array()[e];
                for (std::size_t t = 0; t < extra.getTechnique_array().getCount(); ++t)
                {
                    domTechnique& technique = *extra.getTechnique_array()[t];
                    if (!equals(technique.getProfile(), "NV_import"))
                        continue;
                    for (std::size_t c = 0; c < technique.getContents().getCount(); ++c)
                    {
                        daeElement* child = technique.getContents()[c];
                        if (child && equals(child->getElementName(), "import"))
                            reference = urlDecode(child->getAttribute("url"));
                    }
                }
            }
        }
    }
    // Past this point a reference was found, which happens only with an instanced effect, so
    // instanceEffect and effect are used below without a test.
    if (reference.empty())
        return MaterialMan::instance()->loadResource("material_cannot_be_loaded")->createInst();

    boost::intrusive_ptr<MaterialInst> instance =
        MaterialMan::instance()->loadResource(resolveReference(reference))->createInst();
    MaterialParams& params = instance->getParams();
    const auto& setparams = instanceEffect->getSetparam_array();
    for (std::size_t s = 0; s < setparams.getCount(); ++s)
    {
        domInstance_effect::domSetparam& setparam = *setparams[s];
        const MaterialParams::Key key = MaterialParams::hashName(textOf(setparam.getRef()));
        domFx_basic_type_common* value = setparam.getFx_basic_type_common();
        if (!value)
            continue;
        // A sampler names a surface, the surface names an image and the image names the file; the
        // texture is set only when the whole chain resolves, and a break in it ends the import.
        if (domFx_sampler2D_common* sampler = value->getSampler2D())
        {
            const std::string surfaceName = sampler->getSource() ? textOf(sampler->getSource()->getValue()) : "";
            domFx_surface_common* surface = nullptr;
            // The material's own settings are searched before the effect's defaults, so an
            // override in the material decides which texture is used.
            for (std::size_t o = 0; o < setparams.getCount() && !surface; ++o)
                if (textOf(setparams[o]->getRef()) == surfaceName && setparams[o]->getFx_basic_type_common())
                    surface = setparams[o]->getFx_basic_type_common()->getSurface();
            for (std::size_t o = 0; o < effect->getNewparam_array().getCount() && !surface; ++o)
                if (textOf(effect->getNewparam_array()[o]->getSid()) == surfaceName &&
                    effect->getNewparam_array()[o]->getFx_basic_type_common())
                    surface = effect->getNewparam_array()[o]->getFx_basic_type_common()->getSurface();
            check(surface != nullptr, "surface");
            domFx_surface_init_common* init = surface->getFx_surface_init_common();
            const std::size_t entries = init ? init->getInit_from_array().getCount() : 0;
            if (entries > 1)
                ORB_LOG(LogLevel::Warning,
                        "Count of init_from texture blocks are greater than 1 (programmer specific)");
            domImage* image =
                entries > 0 ? as<domImage>(init->getInit_from_array()[0]->getValue().getElement()) : nullptr;
            check(image != nullptr, "image");
            check(image->getInit_from() != nullptr, "image->getInit_from()");
            const std::string textureName =
                resolveReference(textOf(image->getInit_from()->getValue().getOriginalURI()));
            params.setTexture(key, TextureMan::instance()->loadResource(textureName)->createInst().get());
        }
        else if (value->getFloat())
        {
            params.getFloats()[key] = float(value->getFloat()->getValue());
        }
        else if (value->getFloat3())
        {
            const domFloat3& v = value->getFloat3()->getValue();
            check(float(v.getCount()) == 3, "(float)float3Param->getValue().getCount() == 3");
            // Three floats are treated as a vector in space and go through the same axis swap as
            // positions.
            params.getVectors3()[key] = convertVector({float(v[0]), float(v[1]), float(v[2])});
        }
    }
    return instance;
}

// --- skins -----------------------------------------------------------------------

void Import::attachController(SceneNode& node, domNode& element)
{
    for (std::size_t i = 0; i < element.getInstance_controller_array().getCount(); ++i)
    {
        domInstance_controller& instance = *element.getInstance_controller_array()[i];
        domController* controller = as<domController>(instance.getUrl().getElement());
        check(controller != nullptr, "controller");
        domSkin* skin = controller->getSkin();
        // A controller of another kind, such as a morph, has no skin and is passed over.
        if (!skin)
            continue;

        // Without a bind-shape matrix the mesh is bound as it stands.
        Matrix44 bindShape;
        if (skin->getBind_shape_matrix())
        {
            const domFloat4x4& values = skin->getBind_shape_matrix()->getValue();
            check(values.getCount() == 16, "bindShapeMatrix->getValue().getCount() == 16");
            bindShape = convertMatrix(matrixFrom(values, 0));
        }

        check(skin->getJoints() != nullptr, "joints");
        // Bones and inverse bind matrices are parallel lists: entry j of both belongs to joint j,
        // the number the weights refer to. The inputs may come in either order, so the lengths are
        // compared after both are read.
        std::vector<SceneNode*> bones;
        std::vector<Matrix44> inverseBinds;
        for (std::size_t j = 0; j < skin->getJoints()->getInput_array().getCount(); ++j)
        {
            domInputLocal& input = *skin->getJoints()->getInput_array()[j];
            if (equals(input.getSemantic(), "JOINT"))
            {
                std::vector<std::string> names;
                readSource(input.getSource().getElement(), names);
                for (const std::string& name : names)
                {
                    auto it = sid2Nodes_.find(name);
                    if (it == sid2Nodes_.end())
                        it = name2Nodes_.find(name);
                    check(it != name2Nodes_.end(), "it != name2Nodes_.end()");
                    bones.push_back(nodeRecords_[it->second].sceneNode);
                }
            }
            else if (equals(input.getSemantic(), "INV_BIND_MATRIX"))
            {
                std::vector<float> raw;
                const std::size_t groupsRead = readSource(input.getSource().getElement(), raw);
                check(valuesPerElement(raw.size(), groupsRead) == 16, "invBindMatricesRaw.size() / groupsRead == 16");
                // The division above drops a remainder, so it is ruled out separately. The count
                // cannot be 0 here, because the check before it would have failed.
                check(raw.size() % groupsRead == 0, "invBindMatricesRaw.size() % groupsRead == 0");
                inverseBinds.clear();
                for (std::size_t m = 0; m + 16 <= raw.size(); m += 16)
                    inverseBinds.push_back(convertMatrix(matrixFrom(raw, m)));
            }
            else
            {
                fail("Unknown input semantic in controller");
            }
        }
        check(inverseBinds.size() == bones.size(), "invBindMatricesRaw.size() / 16 == bones.size()");

        domSkin::domVertex_weights* vertexWeights = skin->getVertex_weights();
        check(vertexWeights != nullptr, "vertexWeights");
        std::vector<float> weightsRaw;
        for (std::size_t w = 0; w < vertexWeights->getInput_array().getCount(); ++w)
            if (equals(vertexWeights->getInput_array()[w]->getSemantic(), "WEIGHT"))
                readSource(vertexWeights->getInput_array()[w]->getSource().getElement(), weightsRaw);
        check(!weightsRaw.empty(), "!weightsRaw.empty()");

        static const domListOfUInts noCounts;
        static const domListOfInts noPairs;
        const domListOfUInts& vcount = vertexWeights->getVcount() ? vertexWeights->getVcount()->getValue() : noCounts;
        const domListOfInts& v = vertexWeights->getV() ? vertexWeights->getV()->getValue() : noPairs;
        for (std::size_t k = 0; k < v.getCount(); ++k)
            check(v.get(k) >= 0, "vList.get(i) >= 0");

        SkinData data;
        std::size_t pairs = 0;
        for (std::size_t k = 0; k < vcount.getCount(); ++k)
        {
            // The room each vertex gets for weights: the highest influence count of any vertex,
            // cut at 4. Counts of 1, 3 and 6 give 4.
            data.influenceCount =
                std::max<std::uint32_t>(data.influenceCount, std::uint32_t(std::min<domUint>(vcount[k], 4)));
            // Stops early at absurd counts before the sum can wrap.
            check(vcount[k] <= v.getCount() / 2 && pairs + vcount[k] <= v.getCount() / 2, "<v> holds every pair");
            pairs += std::size_t(vcount[k]);
        }
        data.jointCount = bones.size();
        data.boneIndices.assign(vcount.getCount(), 0);
        data.weights.assign(vcount.getCount() * data.influenceCount, 0.0f);
        std::size_t indexV = 0;
        for (std::size_t vertex = 0; vertex < vcount.getCount(); ++vertex)
        {
            const std::size_t influences = std::size_t(vcount[vertex]);
            // The first four influences in document order are kept, whatever their weights; a
            // fifth one is dropped even when it is heavier.
            const std::size_t kept = std::min<std::size_t>(influences, 4);
            float* weights = &data.weights[vertex * data.influenceCount];
            float sum = 0.0f;
            for (std::size_t k = 0; k < kept; ++k, indexV += 2)
            {
                // The skin indexes its bone matrices with these.
                check(std::size_t(v[indexV]) < bones.size(), "v[indexV] < bones.size()");
                check(std::size_t(v[indexV + 1]) < weightsRaw.size(), "v[indexV + 1] < weightsRaw.size()");
                // Four joint numbers share one 32-bit value, eight bits each with the first in the
                // lowest: joints 5 and 2 give 5 + 2 * 256 = 517.
                data.boneIndices[vertex] |= std::uint32_t(v[indexV]) << (8 * k);
                data.jointsUsed = std::max(data.jointsUsed, std::size_t(v[indexV]) + 1);
                weights[k] = weightsRaw[std::size_t(v[indexV + 1])];
                sum += weights[k];
            }
            // Steps over the pairs of the dropped influences so that the next vertex starts at its
            // own: with 6 influences 4 are read and 4 more values are skipped.
            indexV += (influences - kept) * 2;
            // Kept weights that sum to 0 are shared out evenly.
            for (std::size_t k = 0; k < kept; ++k)
                weights[k] = sum != 0.0f ? weights[k] / sum : 1.0f / float(kept);
        }

        // The skin data has to be complete by now, since the bone indices and weights are written
        // into the mesh while it is built.
        const std::vector<MeshBlock>& blocks = loadGeometry(skin->getSource().getElement(), &data);

        // Without a binding the skin is drawn with the default material, as geometry is.
        domBind_material* bind = instance.getBind_material();
        if (bind && !bind->getTechnique_common())
            fail("Absent technique common in bind_material");
        // One skin per face list, all on the same bones.
        for (const MeshBlock& block : blocks)
        {
            boost::intrusive_ptr<MaterialInst> material = boundMaterial(bind, block.symbol, node.getName().text);
            auto* component = new SkinComponent(block.mesh->createInst(material.get()).get());
            node.attachComponent(component);
            for (std::size_t b = 0; b < bones.size(); ++b)
                component->addBone(bones[b], Matrix44::multiply(bindShape, inverseBinds[b]));
        }
    }
}

// --- animations ------------------------------------------------------------------

// Every <animation> at any depth, in document order: exporters group the
// animations of one action inside a container <animation>.
std::vector<domAnimation*> Import::animationsInOrder() const
{
    std::vector<domAnimation*> animations;
    std::vector<domAnimation*> pending;
    // Pushed from last to first, because the list is emptied from its end. With A holding A1 and
    // A2 and followed by B, the result is A, A1, A2, B. The order matters: a later channel
    // replaces the track an earlier one made for the same element.
    for (std::size_t l = document_->getLibrary_animations_array().getCount(); l-- > 0;)
    {
        const domAnimation_Array& top = document_->getLibrary_animations_array()[l]->getAnimation_array();
        for (std::size_t a = top.getCount(); a-- > 0;)
            pending.push_back(top[a]);
    }
    while (!pending.empty())
    {
        domAnimation* animation = pending.back();
        pending.pop_back();
        animations.push_back(animation);
        const domAnimation_Array& nested = animation->getAnimation_array();
        for (std::size_t a = nested.getCount(); a-- > 0;)
            pending.push_back(nested[a]);
    }
    return animations;
}

void Import::loadAnimations()
{
    // Channels without keys would fail every evaluation; they are left out.
    std::size_t keyless = 0;
    for (domAnimation* animation : animationsInOrder())
        for (std::size_t c = 0; c < animation->getChannel_array().getCount(); ++c)
            readChannel(*animation->getChannel_array()[c], keyless);
    if (keyless > 0)
        ORB_LOG_WARNING("%s: %zu animation channels without keys left out", logName().c_str(), keyless);
    for (NodeRecord& record : nodeRecords_)
        if (!record.tracks.empty())
            buildAnimationSet(record);
}

// One channel's keys into the track of the transform element it targets.
void Import::readChannel(domChannel& channel, std::size_t& keyless)
{
    domSampler* sampler = as<domSampler>(channel.getSource().getElement());
    check(sampler != nullptr, "sampler");
    std::vector<float> times;
    std::vector<float> values;
    SamplerCurves curves;
    for (std::size_t i = 0; i < sampler->getInput_array().getCount(); ++i)
    {
        domInputLocal& input = *sampler->getInput_array()[i];
        if (equals(input.getSemantic(), "INPUT"))
            readSource(input.getSource().getElement(), times);
        else if (equals(input.getSemantic(), "OUTPUT"))
            readSource(input.getSource().getElement(), values);
        else if (equals(input.getSemantic(), "INTERPOLATION"))
            readSource(input.getSource().getElement(), curves.interpolations);
        else if (equals(input.getSemantic(), "IN_TANGENT"))
            readSource(input.getSource().getElement(), curves.inTangents);
        else if (equals(input.getSemantic(), "OUT_TANGENT"))
            readSource(input.getSource().getElement(), curves.outTangents);
    }
    // The count goes back to loadAnimations, which logs one warning for all such channels instead
    // of one each.
    if (times.empty())
    {
        ++keyless;
        return;
    }

    std::vector<std::string> tokens;
    const std::string target = textOf(channel.getTarget());
    std::size_t start = 0;
    while (start <= target.size())
    {
        // Splits at slashes, dots and brackets and drops empty pieces: "arm/rotateX.ANGLE" gives
        // arm, rotateX and ANGLE, and "arm/matrix(3)(2)" gives arm, matrix, 3 and 2. The first
        // piece is a node id, the second a sid, and a third names a part.
        const std::size_t end = std::min(target.find_first_of("/.()", start), target.size());
        if (end > start)
            tokens.push_back(target.substr(start, end - start));
        start = end + 1;
    }
    // Parts of a transform other than these are not read.
    const auto unread = [&](const char* what) { fail("Channel target \"" + target + "\" " + what); };
    auto it = tokens.begin();
    if (it == tokens.end())
        unread("names no node");
    const auto recordIt = id2Nodes_.find(*it);
    // A target that is no scene node is skipped without a message. For a node placed several times
    // the id leads to one record, so only that placement is animated.
    if (recordIt == id2Nodes_.end())
        return;
    NodeRecord& record = nodeRecords_[recordIt->second];
    ++it;
    if (it == tokens.end())
        unread("names a whole node (its transform elements are read)");
    const auto sid = record.sids.find(*it);
    // Elements that readTransform did not enter, such as scales, end here and keep their still
    // value.
    if (sid == record.sids.end())
        return;
    ++it;

    const auto linearKeys = [&](std::size_t width) {
        // Rewrites both vectors and usually lengthens them. The size checks must therefore come
        // before this call, and the loops that make keys after it must ask for the new sizes.
        const std::string unplayable = curves.toLinearKeys(times, values, width);
        if (!unplayable.empty())
            ORB_LOG_WARNING("%s: channel \"%s\" has %s, played as linear", logName().c_str(), target.c_str(),
                            unplayable.c_str());
    };
    const auto scalarTrack = [&](int id) {
        check(times.size() == values.size(), "times.size() == values.size()");
        linearKeys(1);
        Track track;
        for (std::size_t k = 0; k < times.size(); ++k)
            track.keys.push_back({values[k], times[k]});
        // Assigning replaces what an earlier channel left under this number. The keys stay in
        // document axes and units until buildAnimationSet or composedRotation converts them.
        record.tracks[id] = std::move(track);
    };
    // Track numbers used from here on: 0 is a whole rotation, 1 to 3 the angles about the
    // document's X, Y and Z, 4 a whole position, and 5 to 7 the position along X, Y and Z.
    switch (sid->second)
    {
    case 4:
    {
        if (it != tokens.end())
            unread("names a part of a matrix (whole matrices are read)");
        check(valuesPerElement(values.size(), 16) == times.size(), "values.size() / 16 == times.size()");
        linearKeys(16);
        auto positions = newKeys<Vector3>();
        auto rotations = newKeys<Quaternion>();
        std::string dropped;
        for (std::size_t k = 0; k < times.size(); ++k)
        {
            const Placement placement = placementOf(convertMatrix(matrixFrom(values, k * 16)));
            Quaternion rotation = placement.rotation;
            if (isCamera(*record.sceneNode))
                rotation.rotateAroundX(CameraTurn);
            positions->insertKey(placement.position, times[k], false);
            rotations->insertKey(rotation, times[k], false);
            if (dropped.empty() && !placement.dropped.empty())
                dropped = placement.dropped;
            else if (dropped.empty() && std::abs(placement.scale - record.sceneNode->getScale()) >
                                            1e-4f * std::max(1.0f, std::abs(record.sceneNode->getScale())))
                dropped = "a scale other than the node's";
        }
        if (!dropped.empty())
            ORB_LOG_WARNING("%s: the keys of channel \"%s\" hold %s, which is not played", logName().c_str(),
                            target.c_str(), dropped.c_str());
        record.tracks[4] = Track{positions, {}};
        record.tracks[0] = Track{rotations, {}};
        break;
    }
    case 0:
    case 1:
    case 2:
        if (it == tokens.end() || *it != "ANGLE")
            unread("names a part of a rotation other than its ANGLE");
        // The sid holds 0 to 2 for the axis, which becomes track 1 to 3; 0 itself is taken by
        // whole rotations.
        scalarTrack(1 + sid->second);
        break;
    case 3:
        if (it == tokens.end())
        {
            check(valuesPerElement(values.size(), 3) == times.size(), "values.size() / 3 == times.size()");
            linearKeys(3);
            auto positions = newKeys<Vector3>();
            for (std::size_t k = 0; k < times.size(); ++k)
                positions->insertKey(convertVector({values[k * 3], values[k * 3 + 1], values[k * 3 + 2]}), times[k],
                                     false);
            record.tracks[4] = Track{positions, {}};
        }
        else if (*it == "X" || *it == "Y" || *it == "Z")
        {
            // The letters follow each other, so X, Y and Z give tracks 5, 6 and 7.
            scalarTrack(5 + (*it)[0] - 'X');
        }
        else
        {
            unread("names a part of a translation other than X, Y or Z");
        }
        break;
    default:
        fail("Unknown track id (programmer specific)");
    }
}

// Separate angles are applied about the engine's X, then Y, then Z axis:
// they play the node's rotate elements only when those, applied last written
// first, turn about engine axes in that order.
bool Import::eulerAnglesKeepRotateOrder(const NodeRecord& record) const
{
    const std::array<int, 3> order = axisOrder(upAxis_);
    // One above the highest axis number, so the first rotation always passes. In a Y-up document
    // rotations written Z, Y, X give 2, 1, 0 and are accepted; X, Y, Z fails at its second, and so
    // does an axis written twice.
    int previous = 3;
    for (int kind : record.rotateKinds)
    {
        if (order[kind] >= previous)
            return false;
        previous = order[kind];
    }
    return true;
}

// The recorded rotate elements composed in document order at every key time
// and a few times between, as rotation keys in engine axes.
AnimationPtr Import::composedRotation(const NodeRecord& record) const
{
    constexpr int StepsBetweenKeys = 4;
    std::array<std::vector<FloatKey>, 3> keys;
    std::vector<float> times;
    for (int kind = 0; kind < 3; ++kind)
    {
        const auto it = record.tracks.find(1 + kind);
        if (it == record.tracks.end())
            continue;
        for (const FloatKey& key : it->second.keys)
            if (std::isfinite(key.time) && std::isfinite(key.value))
                keys[std::size_t(kind)].push_back(key);
        // Stable, so that the two keys a STEP puts at one time keep their order, the old value
        // before the new.
        std::stable_sort(keys[std::size_t(kind)].begin(), keys[std::size_t(kind)].end(),
                         [](const FloatKey& a, const FloatKey& b) { return a.time < b.time; });
        for (const FloatKey& key : keys[std::size_t(kind)])
            times.push_back(key.time);
    }
    // The times of all three angles are merged, so each key of any axis is hit exactly even where
    // the others have none.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.empty())
        times.push_back(0.0f);

    // Radians about a document axis at time t: linear between keys, the end keys held beyond them.
    const auto angleAt = [&](int kind, float t) {
        const std::vector<FloatKey>& track = keys[std::size_t(kind)];
        if (track.empty())
            return record.rotation[kind];
        // Finds the first key at or after t. At a time shared by two STEP keys this is the earlier
        // one, so the value before the jump is taken.
        const auto next = std::lower_bound(track.begin(), track.end(), t,
                                           [](const FloatKey& key, float time) { return key.time < time; });
        float degrees = 0.0f;
        if (next == track.begin())
            degrees = track.front().value;
        else if (next == track.end())
            degrees = track.back().value;
        else
        {
            const FloatKey& before = *(next - 1);
            const float span = next->time - before.time;
            const float f = span > 0.0f ? (t - before.time) / span : 1.0f;
            degrees = before.value + (next->value - before.value) * f;
        }
        return degrees * DegreesToRadians;
    };
    auto rotations = newKeys<Quaternion>();
    const auto insertAt = [&](float t) {
        Matrix44 local;
        // Built up exactly as readTransform does it, each rotation in front of the ones written
        // before it, but with the angles of time t.
        for (int kind : record.rotateKinds)
        {
            Vector3 axis;
            (kind == 0 ? axis.x : kind == 1 ? axis.y : axis.z) = 1.0f;
            local =
                Matrix44::multiply(Matrix44::fromQuaternion(Quaternion::fromAxisAngle(axis, angleAt(kind, t))), local);
        }
        Quaternion rotation = normalized(convertMatrix(local).toQuaternion());
        if (isCamera(*record.sceneNode))
            rotation.rotateAroundX(CameraTurn);
        rotations->insertKey(rotation, t, false);
    };
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        insertAt(times[i]);
        if (i + 1 < times.size())
            for (int step = 1; step < StepsBetweenKeys; ++step)
                insertAt(times[i] + (times[i + 1] - times[i]) * float(step) / float(StepsBetweenKeys));
    }
    return rotations;
}

void Import::buildAnimationSet(NodeRecord& record)
{
    boost::intrusive_ptr<SceneNodeAnimationSet> set = new SceneNodeAnimationSet(CrcString(animationSetName_));
    const auto add = [&](const AnimationPtr& animation, const SceneNodeApplier& applier) {
        set->addAnimation(animation, 0, false, 0.0f, 1.0f, &applier);
    };
    const auto track = [&](int id) -> const Track* {
        const auto it = record.tracks.find(id);
        return it == record.tracks.end() ? nullptr : &it->second;
    };
    const std::array<int, 3> order = axisOrder(upAxis_);

    // A whole position wins over separate axes when a node has both. An axis without keys is held
    // at the node's loaded position.
    if (const Track* whole = track(4))
    {
        add(whole->animation, SceneNodePositionAnimationApplier::instance());
    }
    else if (track(5) || track(6) || track(7))
    {
        boost::intrusive_ptr<AnimationVec3Separated> position = new AnimationVec3Separated;
        const float statics[3] = {record.position.x, record.position.y, record.position.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            // The still values are already in engine axes but the tracks are numbered by document
            // axis, so only the tracks are looked up through the order: in a Z-up document engine
            // axis 1 plays track 7.
            const Track* keys = track(5 + order[axis]);
            position->setTrack(axis, keys ? floatKeys(keys->keys, 1.0f, 0.0f) : constantKey(statics[axis]));
        }
        add(position, SceneNodePositionAnimationApplier::instance());
    }

    if (const Track* whole = track(0))
    {
        add(whole->animation, SceneNodeRotationAnimationApplier::instance());
    }
    else if ((track(1) || track(2) || track(3)) && !eulerAnglesKeepRotateOrder(record))
    {
        add(composedRotation(record), SceneNodeRotationAnimationApplier::instance());
    }
    else if (track(1) || track(2) || track(3))
    {
        const float s = angleSign();
        const bool camera = isCamera(*record.sceneNode);
        std::array<boost::intrusive_ptr<AnimationKeysFloat>, 3> angles;
        for (int axis = 0; axis < 3; ++axis)
        {
            const Track* keys = track(1 + axis);
            const float offset = camera && axis == 0 ? -90.0f : 0.0f;
            angles[axis] =
                keys ? floatKeys(keys->keys, DegreesToRadians * s, offset) : constantKey(record.rotation[axis] * s);
        }
        boost::intrusive_ptr<AnimationEulerSeparated> rotation = new AnimationEulerSeparated;
        for (int axis = 0; axis < 3; ++axis)
            rotation->setTrack(axis, angles[order[axis]]);
        add(rotation, SceneNodeRotationAnimationApplier::instance());
    }

    // The set is complete by now: position and rotation animations have been added before an
    // instance of it is made for this node.
    record.sceneNode->getAnimationController().addAnimationSet(set->createInst(*record.sceneNode, nullptr), 1.0f);
}

} // namespace Collada
