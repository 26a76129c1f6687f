#pragma once
// The fuzz targets' check: a failed one names its line and stops the run, so that libFuzzer
// keeps the input.
#include <cstdio>
#include <cstdlib>

#define Require(holds)                                                         \
  do {                                                                         \
    if (!(holds)) {                                                            \
      std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #holds); \
      std::abort();                                                            \
    }                                                                          \
  } while (false)
