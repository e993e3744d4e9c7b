#include "frame/window.h"
#include "programs/points/point_wave.h"

int main() { return frame::RunInWindow(points::kPointWave); }
