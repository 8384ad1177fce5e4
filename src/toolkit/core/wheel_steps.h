#pragma once
// Wheel input in eighths of a degree, as a wheel or a touchpad sends it: a
// mouse's notch is 120, while a touchpad's two-finger scroll or a
// high-resolution wheel sends many smaller steps. A window takes each event's
// vertical delta and scrolls by the whole steps of its unit completed so far;
// the rest waits for the next event (dropped, the smaller steps would scroll
// nothing). A turn the other way starts afresh. A horizontal-only event
// (a vertical delta of 0) completes no step.

#include <cstdlib>

namespace pm2 {

class WheelSteps {
 public:
  static constexpr int kNotch = 120;
  explicit WheelSteps(int unit = kNotch) : m_unit(unit > 0 ? unit : kNotch) {}

  // Whole steps completed: positive away from the user (up), negative
  // towards the user (down).
  int Take(int delta) {
    if (delta == 0) return 0;
    if ((delta > 0) != (m_rest > 0) && m_rest != 0) m_rest = 0;
    m_rest += delta;
    const int steps = m_rest / m_unit;
    m_rest -= steps * m_unit;
    return steps;
  }
  void Reset() { m_rest = 0; }

 private:
  int m_unit;
  int m_rest = 0;
};

}  // namespace pm2
