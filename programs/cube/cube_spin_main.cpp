#include "frame/window.h"
#include "programs/cube/cube_spin.h"

int main() { return frame::RunInWindow(cube::kCubeSpin); }
