/*
 * Asks the current OpenAL context for its 16-bit formats of four, six, seven and eight channels,
 * and words the answer for the log.
 */
#include "engine/internals/sound_al/multichannel_formats.h"

#include <AL/al.h>

namespace
{
int formatNamed(const char* name)
{
    const ALenum format = alGetEnumValue(name);
    // A -1 answer becomes 0, so that a missing format has one value to test for.
    return format == -1 ? 0 : format;
}
}

MultichannelFormats MultichannelFormats::ofCurrentContext()
{
    MultichannelFormats formats;
    // Without the extension no name is looked up and all four fields stay 0.
    if (alIsExtensionPresent("AL_EXT_MCFORMATS") != AL_TRUE)
        return formats;
    formats.quad = formatNamed("AL_FORMAT_QUAD16");
    formats.surround51 = formatNamed("AL_FORMAT_51CHN16");
    formats.surround61 = formatNamed("AL_FORMAT_61CHN16");
    formats.surround71 = formatNamed("AL_FORMAT_71CHN16");
    return formats;
}

std::string MultichannelFormats::describe() const
{
    std::string offered;
    const auto add = [&offered](int format, const char* name) {
        // With only quad and 7.1 offered, the list reads "quad, 7.1".
        if (format != 0)
            offered += (offered.empty() ? "" : ", ") + std::string(name);
    };
    add(quad, "quad");
    add(surround51, "5.1");
    add(surround61, "6.1");
    add(surround71, "7.1");
    if (offered.empty())
        return "sound of more than two channels is down-mixed to stereo: the device has no multichannel formats";
    return "sound of more than two channels plays as " + offered + ", any other is down-mixed to stereo";
}
