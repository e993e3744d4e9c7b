#include "frame/window.h"
#include "programs/stars/star_wander.h"

int main() { return frame::RunInWindow(stars::kStarWander); }
