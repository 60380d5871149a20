// Delivery of one message to many computers at once, on worker threads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Threads.h"
#include "util/Callable.h"

constexpr std::size_t MostDeliveriesAtOnce = 32;

// Waits on the calling thread until every one of the threads has ended.
using WaitForWorkers = util::FunctionRef<void(const std::vector<platform::ThreadHandle>& threads)>;

// Delivers text from the sender named from to each of names, each exactly
// once, on at most MostDeliveriesAtOnce worker threads, and answers for each
// name in its place 1 when it was delivered, 0 when not. Where no thread starts, the
// calling thread delivers.
std::vector<char> DeliverSideBySide(const std::vector<std::u16string>& names,
                                    const std::u16string& from, const std::u16string& text,
                                    WaitForWorkers wait);
