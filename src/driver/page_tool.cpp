// The page's engine run natively, for comparing the WebAssembly build with
// the program:
//   takeoff-page DECK NAME DD-MM-YYYY HH:MM:SS
// writes the sections of driver::runForPage to standard output.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/page_engine.h"

int main(int argc, char** argv) {
  using namespace takeoff;
  int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
  if (argc != 5 || std::sscanf(argv[3], "%d-%d-%d", &d, &mo, &y) != 3 ||
      std::sscanf(argv[4], "%d:%d:%d", &h, &mi, &s) != 3) {
    std::fprintf(stderr, "usage: takeoff-page DECK NAME DD-MM-YYYY HH:MM:SS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "takeoff-page: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string deck((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string out =
      driver::runForPage(deck, argv[2], driver::pageDate(d, mo, y), driver::pageTime(h, mi, s));
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
