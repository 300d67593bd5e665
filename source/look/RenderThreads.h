#pragma once

#include <functional>

namespace kelvane
{
// The offline renders split their rows or frames over the machine's cores.
// Every job writes only its own part of the result, so the pictures are the
// same whatever the thread count.
int renderThreadCount();

// Runs job (i) for every i in [0, count), spread over `threads` workers (the
// calling thread is one of them); returns when all are done.
void renderInParallel (int count, int threads, const std::function<void (int)>& job);
} // namespace kelvane
