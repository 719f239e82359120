// Preloaded into a program whose start-up is measured (LD_PRELOAD): right after its first
// SDL_RenderPresent it writes one byte to the file descriptor GB_PRESENT_MARKER_FD names, so
// that the probe takes its clock when the first frame is out, not when the program has ended.
// The app and the bare SDL program get the same library, so both pay the same for it.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

extern "C" void SDL_RenderPresent(void* renderer) {
  using Present = void (*)(void*);
  static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static std::atomic<bool> marked{false};
  real(renderer);
  if (marked.exchange(true)) return;
  const char* fd = std::getenv("GB_PRESENT_MARKER_FD");
  if (!fd || !*fd) return;
  int n = std::atoi(fd);
  char byte = 1;
  ssize_t written = write(n, &byte, 1);
  (void)written;  // a probe that stopped listening sees no marker: its figure says so
  close(n);
}
