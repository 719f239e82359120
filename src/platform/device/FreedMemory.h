#pragma once

namespace gb {

// Gives memory that was freed back to the system where the allocator would keep it: glibc keeps
// what is freed in the arena of the thread that allocated it (the picture decoders' threads),
// where no other thread takes it again. A walk over the free blocks: for after a batch of frees.
void returnFreedMemory();

// Blocks from kOwnPagesBytes up get pages of their own, handed back the moment they are freed.
// glibc would otherwise raise that bound to the largest block freed so far, so that after the
// first layer of the whole screen had gone, every later one (8 MiB each at 1080 × 1920) came from
// the heap and its pages stayed with the process. Before the first such block; again: no change.
void keepLargeBlocksApart();
constexpr unsigned long kOwnPagesBytes = 4ul << 20;

// The heap keeps to kArenas arenas, the main one and one that the other threads share (glibc
// hands a thread whichever is free). It would give each thread that allocates an arena of its
// own, up to eight a core, and the free pages of each stay with the process: the picture
// decoders, the sound converters, SDL's and the ad networks' threads held about 6 MiB of them in
// a window on the menu. The main loop allocates nothing in a frame, so only the decoders at start
// wait for one another. Before the threads start.
void keepFewArenas();
constexpr int kArenas = 2;

}  // namespace gb
