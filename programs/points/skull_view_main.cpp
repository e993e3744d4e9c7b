#include "frame/window.h"
#include "programs/points/skull_view.h"

int main() { return frame::RunInWindow(points::kSkullView); }
