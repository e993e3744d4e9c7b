// The window's CPU scaler, which every present on a CPU-drawn desktop runs:
// BM_SharpScale/W/H a whole new picture (as a starfield's frame changes every
// row) scaled to a W x H window.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "frame/sdl/sharp_scale.h"

namespace {

void BM_SharpScale(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203u);
  // Two pictures in turn, so every row differs from the last one scaled.
  std::mt19937 random(1);
  std::array<std::vector<uint8_t>, 2> pictures;
  for (auto& picture : pictures) {
    picture.resize(64000);
    for (auto& p : picture) p = static_cast<uint8_t>(random() % 8 == 0 ? random() : 0);
  }
  std::vector<uint32_t> screen(static_cast<size_t>(w) * h);
  frame::SharpScaler scaler;
  scaler.Resize(w, h);
  int turn = 0;
  for (auto _ : state) {
    auto spans = scaler.Scale(pictures[turn ^= 1].data(), colours.data(), screen.data(), w * 4, true);
    benchmark::DoNotOptimize(spans);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_SharpScale)->Args({960, 720})->Args({933, 700})->Args({1280, 960})->Args({1920, 1440});

}  // namespace
