#pragma once
// The replay driver of every fuzz target, for builds without libFuzzer: runs each file of the
// folders (or the files) given, then, with "--random N", N inputs that the target's own maker
// builds, and says so when none of them faulted. A path that names nothing fails the run.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using FuzzBytes = std::vector<std::uint8_t>;

// The input of round `round`, made from the random source and the files that were given.
using MakeFuzzInput =
    std::function<FuzzBytes(std::mt19937& random, const std::vector<FuzzBytes>& seeds, long round)>;

int RunFuzzReplay(int argc, char** argv, std::uint32_t randomSeed, const MakeFuzzInput& make);

// The same for a target of text: each made input is a text, independent of the files given.
int RunTextFuzzReplay(int argc, char** argv, std::uint32_t randomSeed,
                      const std::function<std::string(std::mt19937& random)>& make);
