#pragma once

#include <string>

// The OpenAL buffer formats of more than two channels that the current
// context offers; 0 where it has none.
struct MultichannelFormats
{
    int quad = 0;
    int surround51 = 0;
    int surround61 = 0;
    int surround71 = 0;

    static MultichannelFormats ofCurrentContext();
    // For the log: what sound of more than two channels plays as.
    std::string describe() const;
};
