/*
 * Searches the kept events for a break, or replays them in order and then empties the store.
 */
#include "early_keys.h"

namespace console::terminal {

bool EarlyKeys::HoldsBreak() const {
  for (std::size_t i = 0; i < count_; ++i)
    if (events_[i] == kBreak) return true;
  return false;
}

bool EarlyKeys::DeliverTo(InputSink& sink) {
  for (std::size_t i = 0; i < count_; ++i) {
    // Key bytes are 0-255, so none can equal kBreak, -1.
    if (events_[i] == kBreak) sink.Break();
    else sink.Key(static_cast<std::uint8_t>(events_[i]));
  }
  const bool any = count_ > 0;
  count_ = 0;
  return any;
}

}  // namespace console::terminal
