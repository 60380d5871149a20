// A send from a script: the recipients gathered, sent to side by side as the
// window sends, and the outcome reported on the console.
#include "app/ScriptSend.h"

#include "app/ScriptRun.h"
#include "messaging/SideBySide.h"
#include "network/ComputerSources.h"

int SendFromScript(const ScriptCommand& command) {
    std::vector<std::u16string> listed;
    if (command.everyComputer) listed = EveryComputer(DiscoveryTimes{});
    const std::vector<std::u16string> names = Recipients(command, listed);
    const std::vector<char> delivered =
        DeliverSideBySide(names, ReadComputerName(), command.text,
                          [](const std::vector<platform::ThreadHandle>& threads) {
                              for (platform::ThreadHandle thread : threads) {
                                  platform::WaitForThread(thread);
                              }
                          },
                          [](std::size_t, bool) {});
    SendOutcome outcome;
    for (std::size_t i = 0; i < names.size(); ++i) SendToComputer(outcome, names[i], delivered[i]);
    return ReportDelivery(outcome);
}
