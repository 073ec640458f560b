// Writes the seed corpus of firmware_fuzz into the folder given: the heads
// of a main image and of a part image, and one without a date.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Write(const std::string& dir, const char* name, const std::vector<unsigned char>& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: firmware_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<unsigned char> main(257, 0);
  const char* text = "IMG:MV-NVR16-2A (Dec 15 2026 - 10:20:30)";
  std::memcpy(main.data() + 1, text, std::strlen(text));
  std::vector<unsigned char> part(257, 0x11);
  part[0] = 0;
  std::memcpy(part.data() + 4, "VBoot", 5);
  part[9] = 0x70;
  std::memset(part.data() + 33, 0, 32);
  std::memcpy(part.data() + 33, "kernel", 6);
  std::vector<unsigned char> older(main);
  older[0] = 1;
  std::vector<unsigned char> nodate(64, 'x');
  nodate[0] = 0;
  bool ok = Write(dir, "main", main) && Write(dir, "part", part) && Write(dir, "main_older_recorder", older) &&
            Write(dir, "no_date", nodate);
  return ok ? 0 : 1;
}
