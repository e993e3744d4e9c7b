// make_seeds DIR: the fuzz target's starting files besides the committed model:
// an empty file, one record short, a whole model with the keys that toggle and
// quit, and one that reaches the projection's division fault in frame 24.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/points/skull_view.h"

namespace {

using points::Point3D;
namespace skull = points::skull;

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A model point that frame 24's turns (135, 46, 46 degrees) carry to depth -300.
std::optional<Point3D> DivisionPoint() {
  frame::InitUnits(points::kSkullView);
  auto s = std::make_unique<skull::State>();
  s->angleX = 135;
  s->angleY = 46;
  s->angleZ = 46;
  for (int y = -500; y <= 500; ++y) {
    for (int z = -500; z <= 500; ++z) {
      Point3D p{0, static_cast<int16_t>(y), static_cast<int16_t>(z + skull::DepthRaise)};
      skull::TurnPoint(*s, p);
      if (p.z == -300) return Point3D{0, static_cast<int16_t>(y), static_cast<int16_t>(z)};
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<Point3D> model(skull::PointCount, Point3D{0, 0, -62});
  Write(dir + "/empty", {});
  std::vector<uint8_t> bytes = points::EncodePointRecords(model);
  bytes.pop_back();
  Write(dir + "/short", bytes);
  bytes = points::EncodePointRecords(model);
  for (const char key : std::string("xYz\033")) bytes.push_back(static_cast<uint8_t>(key));
  Write(dir + "/keys", bytes);
  const std::optional<Point3D> division = DivisionPoint();
  if (!division) {
    std::fprintf(stderr, "make_seeds: no point reaches the division fault\n");
    return 1;
  }
  model[350] = *division;
  bytes = points::EncodePointRecords(model);
  bytes.insert(bytes.end(), 24, 'a');  // 24 frames of a key that changes nothing
  Write(dir + "/division", bytes);
  return 0;
}
