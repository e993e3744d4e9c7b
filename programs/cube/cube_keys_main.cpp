#include "frame/window.h"
#include "programs/cube/cube_keys.h"

int main() { return frame::RunInWindow(cube::kCubeKeys); }
