/*
 * A libFuzzer entry point that parses arbitrary bytes as XML and hands the same root element to
 * each distribution loader and the track loader in turn. Whatever loads is also used and saved, so
 * drawing and saving are exercised too. TiXmlExt exceptions are the expected answer to bad input;
 * other exceptions escape and end the run as a finding.
 */
#include "engine/internals/distribution/distribution_xml.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Loads, draws a few values and saves back, as a layout's blocks would.
template <class Load, class Save>
void roundTrip(const TiXmlElement* element, Load load, Save save)
{
    // Each call catches for itself, so a root that one loader rejects still reaches the next.
    try
    {
        const auto distribution = load(element);
        for (int i = 0; i < 4; ++i)
            distribution->generate();
        TiXmlDocument saved;
        save(*distribution, TiXmlExt::addChildElement(&saved, "distribution"));
    }
    catch (const TiXmlExt::Exception&)
    {
    }
}
}

// Distribution and track elements of particle layouts come from outside.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // libFuzzer calls this function many times in one process; the static makes the setup run
    // once.
    static const bool configured = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)configured;
    TiXmlDocument document;
    TiXmlExt::parseDocument(document, {reinterpret_cast<const char*>(data), size});
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;
    roundTrip(root, loadDistribution<float>, saveDistribution<float>);
    roundTrip(root, loadDistribution<unsigned int>, saveDistribution<unsigned int>);
    roundTrip(root, loadDistributionVector3, saveDistributionVector);
    try
    {
        const Interp::Track track = loadInterpTrack(root);
        track.evaluate(0.5f);
        TiXmlDocument saved;
        saveInterpTrack(track, TiXmlExt::addChildElement(&saved, "track"));
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    return 0;
}
