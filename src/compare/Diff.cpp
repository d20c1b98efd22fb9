// SPDX-License-Identifier: MIT
#include "compare/Diff.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quillon {

namespace {

// Adds `edit` to `edits`, to the last run when it continues it.
void AddEdit(std::vector<Edit>& edits, const Edit& edit) {
  if (!edits.empty()) {
    Edit& last = edits.back();
    const std::size_t oldEnd = last.oldIndex + (last.kind == Edit::Kind::Insert ? 0 : last.count);
    const std::size_t newEnd = last.newIndex + (last.kind == Edit::Kind::Remove ? 0 : last.count);
    if (last.kind == edit.kind && oldEnd == edit.oldIndex && newEnd == edit.newIndex) {
      last.count += edit.count;
      return;
    }
  }
  edits.push_back(edit);
}

// A snake of the middle of a shortest path: from (x, y) to (u, v) along equal elements.
struct Snake {
  std::size_t x, y, u, v;
};

class Differ {
 public:
  Differ(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, std::uint64_t& budget)
      : a_(a), b_(b), budget_(budget) {}

  std::vector<Edit> Run() {
    Compare(0, a_.size(), 0, b_.size());
    return std::move(edits_);
  }

 private:
  // Adds `count` steps of `kind` from a[a0] and b[b0] on.
  void Add(Edit::Kind kind, std::size_t a0, std::size_t b0, std::size_t count) {
    if (count == 0) return;
    AddEdit(edits_, {kind, a0, b0, count});
  }

  void Compare(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    std::size_t prefix = 0;
    while (a0 + prefix < a1 && b0 + prefix < b1 && a_[a0 + prefix] == b_[b0 + prefix]) ++prefix;
    Add(Edit::Kind::Keep, a0, b0, prefix);
    a0 += prefix;
    b0 += prefix;
    std::size_t suffix = 0;
    while (a1 - suffix > a0 && b1 - suffix > b0 && a_[a1 - suffix - 1] == b_[b1 - suffix - 1])
      ++suffix;
    const std::size_t ae = a1 - suffix;
    const std::size_t be = b1 - suffix;
    if (a0 == ae || b0 == be) {
      Replace(a0, ae, b0, be);
    } else if (const std::optional<Snake> snake = MiddleSnake(a0, ae, b0, be)) {
      Compare(a0, snake->x, b0, snake->y);
      Add(Edit::Kind::Keep, snake->x, snake->y, snake->u - snake->x);
      Compare(snake->u, ae, snake->v, be);
    } else {
      Replace(a0, ae, b0, be);
    }
    Add(Edit::Kind::Keep, ae, be, suffix);
  }

  void Replace(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    Add(Edit::Kind::Remove, a0, b0, a1 - a0);
    Add(Edit::Kind::Insert, a1, b0, b1 - b0);
  }

  // The middle snake of a shortest path through a[a0, a1) and b[b0, b1), both not empty and
  // without a common first or last element; none when the budget runs out first.
  std::optional<Snake> MiddleSnake(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    const auto n = static_cast<std::int64_t>(a1 - a0);
    const auto m = static_cast<std::int64_t>(b1 - b0);
    const std::int64_t delta = n - m;
    const bool odd = (delta & 1) != 0;
    const std::int64_t most = (n + m + 1) / 2;
    const std::int64_t offset = most + 1;
    // forward[k]: the furthest x on diagonal k = x - y from the start; backward[k]: the furthest
    // distance from the end on diagonal k of the reversed sequences.
    forward_.assign(static_cast<std::size_t>(2 * offset + 1), 0);
    backward_.assign(static_cast<std::size_t>(2 * offset + 1), 0);
    const auto at = [offset](std::vector<std::int64_t>& v, std::int64_t k) -> std::int64_t& {
      return v[static_cast<std::size_t>(k + offset)];
    };
    const auto equal = [&](std::int64_t x, std::int64_t y) {
      return a_[a0 + static_cast<std::size_t>(x)] == b_[b0 + static_cast<std::size_t>(y)];
    };
    const auto snake = [&](std::int64_t x, std::int64_t y, std::int64_t u, std::int64_t v) {
      return Snake{a0 + static_cast<std::size_t>(x), b0 + static_cast<std::size_t>(y),
                   a0 + static_cast<std::size_t>(u), b0 + static_cast<std::size_t>(v)};
    };
    // One more edit on diagonal k of `v` and the snake after it, the sequences read from their
    // ends when `reversed`: where the snake starts and ends (x), or none when the budget is spent.
    const auto extend = [&](std::vector<std::int64_t>& v, std::int64_t d, std::int64_t k,
                            bool reversed) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
      std::int64_t x =
          (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      const std::int64_t x0 = x;
      while (x < n && x - k < m && (reversed ? equal(n - x - 1, m - (x - k) - 1) : equal(x, x - k)))
        ++x;
      if (!Spend(1 + static_cast<std::uint64_t>(x - x0))) return std::nullopt;
      at(v, k) = x;
      return std::pair{x0, x};
    };
    for (std::int64_t d = 0; d <= most; ++d) {
      for (std::int64_t k = -d; k <= d; k += 2) {
        const auto path = extend(forward_, d, k, false);
        if (!path) return std::nullopt;
        const auto [x0, x] = *path;
        if (odd && k - delta >= -(d - 1) && k - delta <= d - 1 &&
            x + at(backward_, delta - k) >= n) {
          return snake(x0, x0 - k, x, x - k);
        }
      }
      for (std::int64_t k = -d; k <= d; k += 2) {
        const auto path = extend(backward_, d, k, true);
        if (!path) return std::nullopt;
        const auto [x0, x] = *path;
        if (!odd && delta - k >= -d && delta - k <= d && x + at(forward_, delta - k) >= n) {
          return snake(n - x, m - (x - k), n - x0, m - (x0 - k));
        }
      }
    }
    return std::nullopt;  // not reached: a path of at most n + m edits always meets
  }

  bool Spend(std::uint64_t steps) {
    if (steps > budget_) {
      budget_ = 0;
      return false;
    }
    budget_ -= steps;
    return true;
  }

  std::span<const std::uint64_t> a_;
  std::span<const std::uint64_t> b_;
  std::uint64_t& budget_;
  std::vector<Edit> edits_;
  std::vector<std::int64_t> forward_;
  std::vector<std::int64_t> backward_;
};

}  // namespace

std::vector<Edit> DiffSequences(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                                std::uint64_t& budget) {
  return Differ(a, b, budget).Run();
}

std::vector<Edit> DiffAnchored(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                               std::uint64_t budget) {
  // Each element's count and place in each sequence.
  struct Seen {
    std::size_t inA = 0, inB = 0;
    std::size_t atA = 0, atB = 0;
  };
  std::unordered_map<std::uint64_t, Seen> seen;
  for (std::size_t i = 0; i < a.size(); ++i) {
    Seen& s = seen[a[i]];
    ++s.inA;
    s.atA = i;
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    Seen& s = seen[b[j]];
    ++s.inB;
    s.atB = j;
  }
  std::vector<std::pair<std::size_t, std::size_t>> unique;
  for (const auto& [key, s] : seen)
    if (s.inA == 1 && s.inB == 1) unique.emplace_back(s.atA, s.atB);
  std::sort(unique.begin(), unique.end());
  // The longest run of them in increasing order in `b` too (patience sorting): the anchors.
  std::vector<std::size_t> tails;  // of the best run of each length: its last element's index
  std::vector<std::size_t> before(unique.size());
  for (std::size_t k = 0; k < unique.size(); ++k) {
    const auto place = std::lower_bound(
        tails.begin(), tails.end(), unique[k].second,
        [&](std::size_t tail, std::size_t value) { return unique[tail].second < value; });
    before[k] = place == tails.begin() ? SIZE_MAX : *(place - 1);
    if (place == tails.end()) {
      tails.push_back(k);
    } else {
      *place = k;
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> anchors;
  for (std::size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k])
    anchors.push_back(unique[k]);
  std::reverse(anchors.begin(), anchors.end());
  anchors.emplace_back(a.size(), b.size());  // the end, after the last part

  std::vector<Edit> edits;
  const std::size_t total = std::max<std::size_t>(1, a.size() + b.size());
  std::size_t i = 0, j = 0;
  for (const auto& [ia, ib] : anchors) {
    const std::size_t length = (ia - i) + (ib - j);
    if (length > 0) {
      std::uint64_t share = budget / total * length + 1024;
      for (Edit edit : DiffSequences(a.subspan(i, ia - i), b.subspan(j, ib - j), share)) {
        edit.oldIndex += i;
        edit.newIndex += j;
        AddEdit(edits, edit);
      }
    }
    if (ia < a.size()) AddEdit(edits, {Edit::Kind::Keep, ia, ib, 1});
    i = ia + 1;
    j = ib + 1;
  }
  return edits;
}

}  // namespace quillon
