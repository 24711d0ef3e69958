#pragma once

class SerializeArchive;

// An object that saves and loads itself through one function. The function
// passes the fields to the archive in a fixed order; that order is the stored
// format, so the same calls read back what they wrote.
class Serializable
{
public:
    virtual void serialize(SerializeArchive& arc) = 0;

protected:
    ~Serializable() = default;
};
