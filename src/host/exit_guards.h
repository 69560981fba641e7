// The ways out of the process that run no destructor, std::exit and
// std::terminate, still give the terminal back: the display registers here
// while it holds the terminal, and these ways out call it first.
#pragma once

namespace host {

class GiveBack {
 public:
  // Gives the terminal back as it was found, if it is held; never throws.
  virtual void give_back_now() noexcept = 0;

 protected:
  ~GiveBack() = default;
};

// `holder` is given back on std::exit and std::terminate from now on; it
// replaces any earlier one.
void guard_ways_out(GiveBack* holder);
// No longer: `holder` is going away.
void unguard_ways_out(const GiveBack* holder);

}  // namespace host
