// A file of a designer layer that reaches the host directly. Compiled with
// one CASE_ defined; every case but CASE_NONE must fail to compile, naming
// the platform operation to use instead.
#include "screen/ui.hpp"

#include <string>  // after the chief header, as the designer's files have it
#if defined(CASE_SDL)
#include <SDL2/SDL.h>
#endif

void ReachTheHost() {
#if defined(CASE_NONE)
  platform::TextScreenLine("ok");
#elif defined(CASE_FOPEN)
  std::FILE* file = std::fopen("bild1.shp", "rb");
  (void)file;
#elif defined(CASE_OPEN)
  (void)::open("bild1.shp", O_RDONLY);
#elif defined(CASE_IFSTREAM)
  std::ifstream in("bild1.shp");
#elif defined(CASE_FILESYSTEM)
  (void)std::filesystem::exists("bild1.shp");
#elif defined(CASE_GETENV)
  (void)std::getenv("HOME");
#elif defined(CASE_SYSTEM)
  (void)std::system("lp druck/0001.prn");
#elif defined(CASE_POPEN)
  (void)popen("lp", "w");
#elif defined(CASE_EXIT)
  std::exit(1);
#elif defined(CASE_COUT)
  std::cout << "Hallo\n";
#elif defined(CASE_PRINTF)
  std::printf("Hallo\n");
#elif defined(CASE_SDL)
  SDL_Delay(10);
#endif
}
