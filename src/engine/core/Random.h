#pragma once

#include <cstdint>
#include <random>

namespace lumbera {

// The engine's seedable random source; the same seed gives the same sequence on every run.
class Random {
public:
    explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // Uniform in [min, max).
    double Range(double min, double max) { return std::uniform_real_distribution<double>(min, max)(gen_); }
    // Uniform integer in [min, max) like the engine's integer range; min when the range is empty.
    int Range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
    }
    double Value() { return Range(0.0, 1.0); }

private:
    std::mt19937_64 gen_;
};

} // namespace lumbera
