// The least a program can do to show a first frame: start SDL's video, open a window of the
// app's default size with a software renderer, draw one frame and present it. The start-up of
// Glimmerbox is measured against it; with --stay the window stays open until it is asked to quit
// (SIGTERM), for its resident memory.
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 0x2b, 0x0f, 0x54, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderDrawColor(renderer, 0xff, 0xd1, 0x66, 255);
  SDL_Rect r{110, 400, 320, 95};
  SDL_RenderFillRect(renderer, &r);
  SDL_RenderPresent(renderer);
  for (SDL_Event e; stay && SDL_WaitEvent(&e) && e.type != SDL_QUIT;) {
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
