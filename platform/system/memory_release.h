#pragma once

namespace Platform
{
// Has large buffers (decoded pictures, upload copies) go back to the system
// as soon as they are freed. By default the allocator raises the size from
// which a block gets a mapping of its own to the largest such block freed;
// past the first picture, every picture-sized buffer then comes from the heap
// and stays resident once freed. Called once, before anything is loaded.
void releaseLargeBuffersWhenFreed();
}
