#pragma once

namespace gb {

// Gives memory that was freed back to the system where the allocator would keep it: glibc keeps
// what is freed in the arena of the thread that allocated it (the picture decoders' threads),
// where no other thread takes it again. A walk over the free blocks: for after a batch of frees.
void returnFreedMemory();

}  // namespace gb
