// What the benchmark programs build once and keep for the whole run: the
// settings of the test services, and fixtures made on first use.
#pragma once

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/string.h>

namespace benchFixture
{
// A setting of the test services from the environment; empty when unset.
inline wxString Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? wxString::FromUTF8(v) : wxString();
}

// The one T of the run, built on first use; none when its IsReady() says it
// could not be built (a service missing).
template <typename T>
T* Once()
{
    static const std::unique_ptr<T> one = [] {
        auto made = std::make_unique<T>();
        if (!made->IsReady())
            made.reset();
        return made;
    }();
    return one.get();
}

// The run's T for a benchmark, or none with the benchmark skipped: its
// service is missing.
template <typename T>
T* OnceOrSkip(benchmark::State& state, const char* missing = "no test MariaDB")
{
    T* one = Once<T>();
    if (!one)
        state.SkipWithError(missing);
    return one;
}
} // namespace benchFixture
