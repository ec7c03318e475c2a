// What every benchmark program needs around its measurements: ending with a
// line on a failed step, the median of timed calls, and reading the size
// options --articles N and --runs R that all of them take.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace quorvel::bench {

// The name a failure line begins with; each program sets it first in main.
inline const char* program_name = "bench";

[[noreturn]] inline void die(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_name, what.c_str());
  std::exit(1);
}

template <class T>
T must(Result<T>&& result, const char* what) {
  if (!result) die(std::string(what) + ": " + result.error());
  return std::move(result).value();
}

inline void must_ok(const Status& status, const char* what) {
  if (!status) die(std::string(what) + ": " + status.error());
}

// Milliseconds of the median of `runs` timed calls, after one untimed call
// that warms the page cache and the allocator.
inline double median_ms(int runs, const std::function<void()>& fn) {
  using Clock = std::chrono::steady_clock;
  fn();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    fn();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Reads --articles N (at least 10) or --runs R (1 to max_runs) at argv[i],
// moving i past its value; false when argv[i] is neither option.
inline bool read_size_option(int argc, char** argv, int& i, std::size_t& articles, int& runs, int max_runs) {
  std::string_view arg = argv[i];
  if ((arg != "--articles" && arg != "--runs") || i + 1 >= argc) return false;
  long value = std::strtol(argv[++i], nullptr, 10);
  if (arg == "--articles") {
    if (value < 10) die("--articles takes a number of at least 10");
    articles = static_cast<std::size_t>(value);
  } else {
    if (value < 1 || value > max_runs) die("--runs takes a number from 1 to " + std::to_string(max_runs));
    runs = static_cast<int>(value);
  }
  return true;
}

}  // namespace quorvel::bench
