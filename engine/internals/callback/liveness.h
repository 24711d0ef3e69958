#pragma once

#include <memory>

// Held by an object that handlers it calls may destroy. The caller takes a
// watch before such a call and asks it afterwards whether the object lived.
class Liveness
{
public:
    class Watch
    {
    public:
        // Watches nothing: never alive.
        Watch() = default;
        bool isAlive() const { return !token_.expired(); }

    private:
        friend Liveness;
        explicit Watch(const std::shared_ptr<char>& token) : token_(token) {}

        std::weak_ptr<char> token_;
    };

    Liveness() : token_(std::make_shared<char>()) {}
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    Watch watch() const { return Watch(token_); }

private:
    std::shared_ptr<char> token_;
};
