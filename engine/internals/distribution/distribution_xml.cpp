/*
 * Turns distributions into XML elements and back. Loading reads the type attribute, requires a
 * child element of that same name and builds the object from it; saving finds the concrete class
 * by dynamic_cast and writes the same two-part form, so the strings of a load and save pair must
 * match. Scalars go through templates and Vector3 through separate functions, because vectors are
 * stored as x, y and z attributes. The two sides meet in random_vector, whose length is a nested
 * scalar distribution.
 */
#include "engine/internals/distribution/distribution_xml.h"

#include "engine/internals/distribution/distribution_box.h"
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_random_range.h"
#include "engine/internals/distribution/distribution_random_vector3.h"
#include "engine/internals/distribution/xml_number.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>

#include <string>
#include <typeinfo>

namespace
{
// Has no general definition, so using saveDistribution with a type that lacks a specialisation
// fails the build instead of logging a wrong name.
template <class T>
const char* typeName();
template <>
const char* typeName<float>()
{
    return "float";
}
template <>
const char* typeName<unsigned int>()
{
    return "unsigned int";
}

// Each end of a scalar range sits in its own child element, with the number in that child's value
// attribute.
template <class T>
T readValue(const TiXmlElement* parent, const char* childName)
{
    return TiXmlExt::readAttrChecked<T>(TiXmlExt::getFirstChildChecked(parent, childName), "value");
}

Vector3 readVectorChild(const TiXmlElement* parent, const char* childName)
{
    return TiXmlExt::readVector3(TiXmlExt::getFirstChildChecked(parent, childName));
}

void writeVector(TiXmlElement* element, const Vector3& v)
{
    XmlNumber::set(element, "x", v.x);
    XmlNumber::set(element, "y", v.y);
    XmlNumber::set(element, "z", v.z);
}

// The type string becomes both the attribute and the child name. Segment and box have the same
// body, so this string alone decides which class is loaded back.
void writeSegment(TiXmlElement* element, const char* type, const Vector3& from, const Vector3& to)
{
    element->SetAttribute("type", type);
    TiXmlElement* child = TiXmlExt::addChildElement(element, type);
    writeVector(TiXmlExt::addChildElement(child, "from"), from);
    writeVector(TiXmlExt::addChildElement(child, "to"), to);
}
}

template <class T>
DistributionPtr<T> loadDistribution(const TiXmlElement* element)
{
    const std::string type = TiXmlExt::readAttrChecked<std::string>(element, "type");
    // Looked up before the type is recognised, so an unknown type without a matching child fails
    // as a missing element, not as an unknown type.
    const TiXmlElement* child = TiXmlExt::getFirstChildChecked(element, type.c_str());
    if (type == "fixed")
        return new DistributionFixed<T>(TiXmlExt::readAttrChecked<T>(child, "value"));
    if (type == "linear_random")
    {
        // Locals make from be read before to; as constructor arguments the two reads would have no
        // fixed order, nor would the error reported when both are bad.
        const T from = readValue<T>(child, "from");
        const T to = readValue<T>(child, "to");
        return new DistributionRandomRange<T>(from, to);
    }
    ORB_LOG_ERROR("Unknown distribution type '%s'", type.c_str());
    throw TiXmlExt::Exception();
}

template <class T>
void saveDistribution(const Distribution<T>& distribution, TiXmlElement* element)
{
    // A dynamic_cast also matches derived classes, so a subclass of DistributionFixed would be
    // saved, and loaded back, as a plain fixed value.
    if (const auto* fixed = dynamic_cast<const DistributionFixed<T>*>(&distribution))
    {
        element->SetAttribute("type", "fixed");
        XmlNumber::set(TiXmlExt::addChildElement(element, "fixed"), "value", fixed->value());
        return;
    }
    if (const auto* range = dynamic_cast<const DistributionRandomRange<T>*>(&distribution))
    {
        element->SetAttribute("type", "linear_random");
        TiXmlElement* child = TiXmlExt::addChildElement(element, "linear_random");
        XmlNumber::set(TiXmlExt::addChildElement(child, "from"), "value", range->from());
        XmlNumber::set(TiXmlExt::addChildElement(child, "to"), "value", range->to());
        return;
    }
    // typeid on the reference gives the object's dynamic class, so the message names the class
    // without an XML form. The element is still untouched here.
    ORB_LOG_ERROR("Unknown %s distribution '%s'", typeName<T>(),
                  boost::core::demangle(typeid(distribution).name()).c_str());
    throw TiXmlExt::Exception();
}

// The template bodies are in this file, so other files can link only with the types instantiated
// here. A new scalar type needs its own lines here and a typeName.
template DistributionPtr<float> loadDistribution<float>(const TiXmlElement*);
template DistributionPtr<unsigned int> loadDistribution<unsigned int>(const TiXmlElement*);
template void saveDistribution<float>(const Distribution<float>&, TiXmlElement*);
template void saveDistribution<unsigned int>(const Distribution<unsigned int>&, TiXmlElement*);

DistributionPtr<Vector3> loadDistributionVector3(const TiXmlElement* element)
{
    const std::string type = TiXmlExt::readAttrChecked<std::string>(element, "type");
    const TiXmlElement* child = TiXmlExt::getFirstChildChecked(element, type.c_str());
    if (type == "fixed_vector")
        return new DistributionFixed<Vector3>(TiXmlExt::readVector3(child));
    if (type == "linear_random_vector")
    {
        const Vector3 from = readVectorChild(child, "from");
        return new DistributionRandomRange<Vector3>(from, readVectorChild(child, "to"));
    }
    if (type == "box_random")
    {
        const Vector3 from = readVectorChild(child, "from");
        return new DistributionBox(from, readVectorChild(child, "to"));
    }
    // The length child is a complete scalar distribution element with its own type; a fixed length
    // of 3 gives components from -3 to 3.
    if (type == "random_vector")
        return new DistributionRandomVector3(loadDistribution<float>(TiXmlExt::getFirstChildChecked(child, "length")));
    ORB_LOG_ERROR("Unknown Vector3 distribution type '%s'", type.c_str());
    throw TiXmlExt::Exception();
}

void saveDistributionVector(const Distribution<Vector3>& distribution, TiXmlElement* element)
{
    if (const auto* fixed = dynamic_cast<const DistributionFixed<Vector3>*>(&distribution))
    {
        element->SetAttribute("type", "fixed_vector");
        writeVector(TiXmlExt::addChildElement(element, "fixed_vector"), fixed->value());
        return;
    }
    if (const auto* range = dynamic_cast<const DistributionRandomRange<Vector3>*>(&distribution))
    {
        writeSegment(element, "linear_random_vector", range->from(), range->to());
        return;
    }
    if (const auto* box = dynamic_cast<const DistributionBox*>(&distribution))
    {
        writeSegment(element, "box_random", box->from(), box->to());
        return;
    }
    if (const auto* random = dynamic_cast<const DistributionRandomVector3*>(&distribution))
    {
        element->SetAttribute("type", "random_vector");
        TiXmlElement* child = TiXmlExt::addChildElement(element, "random_vector");
        // The length must not be null. If its class has no XML form this throws with the outer
        // type and child already written.
        saveDistribution(*random->length(), TiXmlExt::addChildElement(child, "length"));
        return;
    }
    ORB_LOG_ERROR("Unknown Vector3 distribution '%s'", boost::core::demangle(typeid(distribution).name()).c_str());
    throw TiXmlExt::Exception();
}
