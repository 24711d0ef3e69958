#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FsmStates
{
// The words of a cheat file and the script each runs. Words are kept in
// lower case, in file order; scripts as absolute script references. A
// broken file keeps the words read before the fault; each fault is logged
// with the owner's name.
class CheatWords
{
public:
    // Reads the file through the virtual file system.
    void load(const std::string& path, const std::string& ownerName);
    // Reads a file's text; path resolves relative scripts and names the file in logs.
    void parse(std::string_view text, const std::string& path, const std::string& ownerName);

    // The script of the first word, in file order, that typed ends with; null when none does.
    const std::string* findEndingOf(std::string_view typed) const;

    const std::vector<std::string>& getWords() const { return words_; }
    const std::vector<std::string>& getScripts() const { return scripts_; }
    std::uint32_t getMaxWordLength() const { return maxWordLength_; }

private:
    void clear();
    void reportConflicts(const std::string& ownerName) const;

    std::vector<std::string> words_;
    std::vector<std::string> scripts_;
    std::uint32_t maxWordLength_ = 0;
};
}
