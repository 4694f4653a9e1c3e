// The one main() of gw_bench; every other file here only adds benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
