#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// Matched index pairs (i of a, j of b), in order, of two sequences given as
// hashes of their elements; two elements are equal when their hashes are and
// `equal` says so. Never gives up: common ends are matched, then elements
// that occur once on each side anchor the rest (as many as keep their
// order); the ranges between anchors take a shortest edit script where it
// needs at most maxEdits insertions and deletions, else each element the
// next equal one. So an unchanged line stays matched however much else
// changed, at about linear cost.
std::vector<std::pair<int, int>> MatchSequences(const std::vector<size_t>& a, const std::vector<size_t>& b,
                                                const std::function<bool(int, int)>& equal, int maxEdits = 2000);
