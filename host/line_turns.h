#pragma once
// The turns of the objects on each line. When a line is free, its objects are offered a send
// one after another, from the one after the last that sent, until one sends: so every object
// that is due gets its turn before any gets a second, however often one of them is due (a
// command, a repoll, a retry make it due at once). Platform-neutral: the host says what an
// offer came to.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace toran::host {

// What one offer came to.
enum class OfferOutcome {
  kSent,         // the object sent a request: the line is taken
  kNothing,      // nothing was due
  kLineNotFree,  // the line is not free for this object yet: it keeps its turn
};

class LineTurns {
 public:
  // The object (the host's id of it) is on the line; objects are added in the host's order.
  void Add(std::size_t line, int object);
  std::size_t lines() const { return lines_.size(); }

  // Offers the line's objects in turn until one sends, the line is not free for the one in
  // turn, or each was offered once. Returns the object whose turn it is when the line was
  // taken or not free (the host asks the line to say when it is free for that one), or nothing
  // when none was due (the host looks again at its next tick).
  std::optional<int> Offer(std::size_t line, const std::function<OfferOutcome(int)>& offer);

 private:
  struct Turns {
    std::vector<int> objects;
    std::size_t next = 0;  // the index in objects whose turn it is
  };
  std::vector<Turns> lines_;
};

}  // namespace toran::host
