#pragma once
// How the standalone program's threads share the allocator. glibc gives each thread that
// allocates beside another an arena of its own, and such an arena grows by the allocation
// at hand, one protection change of the address space per new page: the application
// thread, which reads the preset banks and builds the browser's rows, spent about a fifth
// of a start with 20,000 presets growing its arena page by page. One arena for every
// thread grows as the process's main heap does, by large steps. The render thread and
// its workers never allocate, so they never wait for the arena's lock.

namespace platform {

// Called first thing by the program, before any other thread starts; never by the
// plug-in, whose host owns the process.
void UseOneHeapArena();

}  // namespace platform
