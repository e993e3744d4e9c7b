#include "frame/window.h"
#include "programs/points/surface_spin.h"

int main() { return frame::RunInWindow(points::kSurfaceSpin); }
