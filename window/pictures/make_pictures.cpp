// Writes the control window's pictures into a folder for the resource script:
//   make_pictures <folder>
// Runs at build time on the build machine; prints nothing and exits non-zero on a failed write.
#include <cstdio>
#include <string>
#include <vector>

#include "window/pictures/mimic_pictures.h"
#include "window/pictures/picture_files.h"

namespace {

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && whole;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures <folder>\n");
    return 2;
  }
  using namespace toran::window::pictures;
  const std::string folder = argv[1];
  const bool ok = Write(folder + "/mimic_background.bmp", BmpFile(MimicBackground())) &&
                  Write(folder + "/switch_images.bmp", BmpFile(SwitchStrip())) &&
                  Write(folder + "/instrument_images.bmp", BmpFile(InstrumentStrip())) &&
                  Write(folder + "/palm_tree.ico", IcoFile(PalmTreeIcon()));
  if (!ok) std::fprintf(stderr, "make_pictures: cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
