#pragma once

#include "engine/internals/serialize/serialize_archive.h"

// Adapts a value that cannot derive Serializable (a container, a math value,
// a path) into one nested object whose fields the body passes to the archive.
template <class T, class Body>
class DummySerializable : public Serializable
{
public:
    DummySerializable(T& value, Body body) : value_(&value), body_(body) {}
    void serialize(SerializeArchive& arc) override { body_(arc, *value_); }

private:
    T* value_;
    Body body_;
};

template <class T, class Body>
SerializeArchive& serializeNested(SerializeArchive& arc, T& value, Body body)
{
    DummySerializable<T, Body> adapter(value, body);
    return arc % static_cast<Serializable&>(adapter);
}
