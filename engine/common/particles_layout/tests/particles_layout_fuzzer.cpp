/*
 * Feeds arbitrary bytes to the layout loader and, when the result validates, exports it and runs
 * the emitter for a few frames. Files that fail to load are a normal outcome and end the run
 * quietly, while an exception from validation, export or simulation is left uncaught.
 */
#include "engine/internals/logger/global_config.h"
#include "engine/common/particles_layout/particles_layout.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

namespace
{
// The emitter side, then the constructor's sources as the render side asks
// for them; a few frames, reading every source of every particle.
void run(const ParticlesLayout& layout)
{
    // Outputs are requested before retrieveEmitter(), since the exporter gives the emitter away
    // there.
    ParticlesLayoutExporter exporter(layout);
    const BlockConstructor& constructor = layout.constructor();
    ParticleFunctionOutput<Vector3>* vectors[3];
    for (std::size_t i = 0; i < 3; ++i)
        vectors[i] = &exporter.getOutput<Vector3>(constructor.getInput(i));
    ParticleFunctionOutput<float>* floats[2];
    // The float inputs follow the three vectors, at 3 and 4.
    for (std::size_t i = 0; i < 2; ++i)
        floats[i] = &exporter.getOutput<float>(constructor.getInput(3 + i));
    std::unique_ptr<ParticleEmitter> emitter = exporter.retrieveEmitter();

    for (int frame = 0; frame < 4; ++frame)
    {
        emitter->setSpawnPosition(Vector3(float(frame), 1.0f, 2.0f));
        emitter->update(0.05f);
        for (ParticleIterator it = emitter->begin(); it; ++it)
        {
            for (auto* source : vectors)
                source->getValue(it);
            for (auto* source : floats)
                source->getValue(it);
        }
    }
    // An update after clear() exercises restarting an emitter that has already run.
    emitter->clear();
    emitter->update(0.05f);
}
}

// A ".psysl" file from outside: read, validated, and when valid exported and run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A static initializer runs once per process, although the fuzzer calls this function for
    // every input.
    static const bool configured = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)configured;

    ParticlesLayout layout;
    try
    {
        // The length is passed along because the bytes have no terminating zero.
        layout.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    catch (const TiXmlExt::Exception&)
    {
        return 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
    bool valid = true;
    layout.validate(valid);
    // Nothing catches an export error here, so a layout that passes validate() but cannot be
    // exported shows up as a crash.
    if (valid)
        run(layout);
    return 0;
}
