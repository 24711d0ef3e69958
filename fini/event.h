#pragma once

namespace Fini
{
// The base of every event. Events are plain structs deriving EventTyped<Self>;
// their only run-time identity is the type id, which is never stored across runs.
class Event
{
public:
    explicit Event(int typeId) : typeId_(typeId) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    int getTypeId() const { return typeId_; }

    // Set by the machine while the event is dispatched through const references.
    bool isHandled() const { return handled_; }
    void setHandled() const { handled_ = true; }

    // Hands out 0, 1, 2 ... in the order event types are first touched.
    static int newTypeId();

private:
    int typeId_;
    mutable bool handled_ = false;
};

template <class T>
class EventTyped : public Event
{
public:
    static int typeId()
    {
        static const int id = Event::newTypeId();
        return id;
    }

    EventTyped() : Event(typeId()) {}
};
}
