// Delivery of one message to many computers at once, on worker threads, and
// this computer's name, the sender of every message.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "messaging/SendOutcome.h"
#include "messaging/SendProgress.h"
#include "platform/Threads.h"
#include "util/Callable.h"

// As many deliveries run at once as there are names, up to this many: a whole
// office's slow computers are then waited for together, not in waves.
constexpr std::size_t MostDeliveriesAtOnce = 256;

// What each delivery thread reserves for its stack: room for the system's
// remote-call and session code, while 256 threads take at most 64 MB of a
// 32-bit program's address space.
constexpr std::size_t DeliveryStackReservation = 256 * 1024;

// Waits on the calling thread until every one of the threads has ended.
using WaitForWorkers = util::FunctionRef<void(const std::vector<platform::ThreadHandle>& threads)>;

// Told on a worker thread, once per name as soon as its delivery is over, the
// name's place in the list and whether it was delivered; called from many
// threads at once.
using DeliveryOutcome = util::FunctionRef<void(std::size_t place, bool delivered)>;

// Delivers text from the sender named from to each of names, each exactly
// once, on at most MostDeliveriesAtOnce worker threads, telling each outcome as
// it comes (to feed a progress report), and answers for each name in its
// place 1 when it was delivered, 0 when not. Where no thread starts, the
// calling thread delivers.
std::vector<char> DeliverSideBySide(const std::vector<std::u16string>& names,
                                    const std::u16string& from, const std::u16string& text,
                                    WaitForWorkers wait, DeliveryOutcome each);

// This computer's name, the sender of every message; empty when it cannot be read.
std::u16string ReadComputerName();

// Sends text from the sender named from to each of names side by side, waiting
// as DeliverSideBySide does, and tells how far it has come as SendProgress
// does. An empty name, or an empty text, is sent nothing and counts as no failure.
SendOutcome SendToComputers(const std::vector<std::u16string>& names, const std::u16string& from,
                            const std::u16string& text, WaitForWorkers wait, TellProgress tell);
