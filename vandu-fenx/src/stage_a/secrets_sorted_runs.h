#pragma once
// Findings come row by row, each row's in order of position, so a list of
// them is a few sorted runs one after another. Merging the runs pairwise
// sorts it in one pass over the list per halving of their number, none for
// a list of one run; a general sort costs its logarithm in passes whatever
// the order.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace fenx {

// Sorts `items` by `less`, equal items in the order given.
template <class T, class Less>
void merge_sorted_runs(std::vector<T>& items, Less less) {
  std::vector<size_t> bounds{0};
  for (size_t i = 1; i < items.size(); ++i) {
    if (less(items[i], items[i - 1])) bounds.push_back(i);
  }
  if (bounds.size() == 1) return;
  bounds.push_back(items.size());
  std::vector<T> buffer(items.size());
  const auto at = [](std::vector<T>& v, size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
  while (bounds.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t r = 0; r + 1 < bounds.size(); r += 2) {
      const size_t from = bounds[r];
      const size_t middle = bounds[r + 1];
      const size_t to = r + 2 < bounds.size() ? bounds[r + 2] : middle;
      std::merge(at(items, from), at(items, middle), at(items, middle), at(items, to), at(buffer, from),
                 less);
      merged.push_back(to);
    }
    items.swap(buffer);
    bounds.swap(merged);
  }
}

}  // namespace fenx
