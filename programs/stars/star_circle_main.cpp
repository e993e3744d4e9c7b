#include "frame/window.h"
#include "programs/stars/star_circle.h"

int main() { return frame::RunInWindow(stars::kStarCircle); }
