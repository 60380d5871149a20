// The taskbar list in memory: the progress each window's button shows.
#include <mutex>
#include <string>

#include "Doubles.h"

namespace doubles {

TaskbarSettings& Taskbar() {
    static TaskbarSettings settings;
    return settings;
}

}  // namespace doubles

namespace platform {

namespace {

constexpr TaskbarHandle OpenList = 0x7A5C;

void Note(const std::string& entry) {
    std::lock_guard<std::mutex> lock(doubles::JournalGuard());
    doubles::Journal().push_back(entry);
}

}  // namespace


TaskbarHandle OpenTaskbar() {
    Note("OpenTaskbar");
    auto& taskbar = doubles::Taskbar();
    if (!taskbar.available) return 0;
    ++taskbar.open;
    return OpenList;
}

int SetTaskbarProgressState(TaskbarHandle list, std::uintptr_t window, TaskbarProgress state) {
    Note("SetTaskbarProgressState(" + std::to_string(static_cast<int>(state)) + ")");
    if (list != OpenList) return 0;
    doubles::Taskbar().state[window] = state;
    return 1;
}

int SetTaskbarProgressValue(TaskbarHandle list, std::uintptr_t window, std::uint64_t done,
                            std::uint64_t total) {
    Note("SetTaskbarProgressValue(" + std::to_string(done) + "," +
                  std::to_string(total) + ")");
    if (list != OpenList) return 0;
    doubles::Taskbar().value[window] = {done, total};
    return 1;
}

void CloseTaskbar(TaskbarHandle list) {
    Note("CloseTaskbar");
    if (list == OpenList) --doubles::Taskbar().open;
}

}  // namespace platform
