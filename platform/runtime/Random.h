// The runtime's random-number source: uniform draws in [0, 1), restarted
// from a seed. One source for the whole program, as the runtime has one; each
// machine has its own.
#pragma once

namespace runtime {

// Restarts the source from `seed`. Equal seeds give equal sequences; seeds
// that differ in any bit (the time of day, for instance) give unrelated ones.
void Randomize(float seed);

// The next draw, uniform in [0, 1).
float Rnd();

}  // namespace runtime
