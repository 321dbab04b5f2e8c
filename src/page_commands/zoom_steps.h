#pragma once

// The page zoom factors that Ctrl+plus and Ctrl+minus step through.
namespace qg::page_commands {

// The next factor above (direction > 0) or below (direction < 0) current, staying at the ends; 1 for
// direction 0. A factor between two steps moves to the neighbouring step in that direction.
double zoomStep(double current, int direction);

}  // namespace qg::page_commands
