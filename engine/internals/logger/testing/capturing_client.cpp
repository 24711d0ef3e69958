/*
 * Keeps copies of the logger's lines in a list guarded by its own mutex, so that a test can read
 * them while other threads log. Clearing adds the list's length to a running total, so marks count
 * from the first line received.
 */
#include "engine/internals/logger/testing/capturing_client.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <utility>

CapturingClient& CapturingClient::atLevel(int maximumLevel)
{
    static std::vector<std::pair<int, CapturingClient*>> connected;
    for (auto& [level, client] : connected)
        if (level == maximumLevel)
            return *client;
    auto* client = new CapturingClient;
    Logger::instance().connect(client, maximumLevel);
    connected.emplace_back(maximumLevel, client);
    return *client;
}

void CapturingClient::onMessage(int level, int line, const char* fileName, const char* functionName,
                                const char* message)
{
    std::lock_guard lock(mutex_);
    lines_.push_back({level, line, fileName, functionName, message});
}

std::vector<CapturingClient::Line> CapturingClient::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> CapturingClient::messages() const
{
    std::vector<std::string> texts;
    // lines() locks and returns a copy; holding mutex_ here as well would deadlock, as it is not
    // recursive.
    for (const Line& line : lines())
        texts.push_back(line.message);
    return texts;
}

void CapturingClient::clear()
{
    std::lock_guard lock(mutex_);
    cleared_ += lines_.size();
    lines_.clear();
}

std::size_t CapturingClient::received() const
{
    std::lock_guard lock(mutex_);
    return cleared_ + lines_.size();
}

std::vector<CapturingClient::Line> CapturingClient::linesSince(std::size_t mark) const
{
    std::lock_guard lock(mutex_);
    // With 5 lines cleared and 3 held, mark 6 starts at index 1, marks up to 5 at index 0, and
    // marks from 8 on give an empty list.
    const std::size_t first = std::min(mark > cleared_ ? mark - cleared_ : 0, lines_.size());
    return {lines_.begin() + std::ptrdiff_t(first), lines_.end()};
}
