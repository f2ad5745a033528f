/*
 * Installs the Linux system service, then runs the benchmarks the flags select; unknown flags exit
 * with 1.
 */
#include "platform/FOperatingSystemLinux.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    FOperatingSystemLinux::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
