// The order of the computer list's sources, the named computers, what an
// empty list says, the rows discovery adds, and every computer for /to:*.
#include "network/ComputerSources.h"

#include "network/ComputerNames.h"
#include "platform/Threads.h"

#include "network/NameCheck.h"
#include "settings/ComputerLists.h"

std::u16string EmptyListText(const SearchState& state) {
    if (state.asking) return u"Идёт поиск…";
    const char16_t* why = nullptr;
    switch (state.directory) {
    case DirectoryOutcome::Refused: why = u"каталог отказал"; break;
    case DirectoryOutcome::Unreachable: why = u"каталог не ответил"; break;
    case DirectoryOutcome::Empty: why = u"в каталоге их нет"; break;
    default:
        switch (state.discovery) {
        case DiscoveryOutcome::Off: why = u"поиск выключен"; break;
        case DiscoveryOutcome::Silent: why = u"в сети нет ответа"; break;
        case DiscoveryOutcome::Answered: why = u"имена не получены"; break;
        default: break;
        }
    }
    std::u16string text = u"Нет компьютеров";
    if (why != nullptr) text.append(u"\r\n").append(why);
    return text;
}

bool AddDiscoveredRow(NetResourceTable& table, DiscoveredRows& added, const std::u16string& name) {
    if (!table) {
        table.emplace();
        added.madeTable = true;
    }
    std::vector<NetResourceEntry>& rows = *table;
    if (!added.indexed) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            added.listed.Add(HashOf(FoldName(LastPathPart(rows[i].RemoteName))), i);
        }
        added.indexed = true;
    }
    // Whatever the case of its letters, as /to:* tells computers apart.
    const std::uint32_t hash = HashOf(FoldName(name));
    const auto named = [&rows, &name](int i) {
        return SameComputerName(LastPathPart(rows[i].RemoteName), name);
    };
    if (added.listed.Find(hash, named) >= 0) return false;
    added.listed.Add(hash, rows.size());
    AddServerRow(rows, name);
    ++added.count;
    return true;
}

void DropDiscoveredRows(NetResourceTable& table, DiscoveredRows& added) {
    if (table && added.count <= table->size()) {
        table->erase(table->end() - static_cast<std::ptrdiff_t>(added.count), table->end());
    }
    if (added.madeTable && table && table->empty()) table.reset();
    added = DiscoveredRows{};
}

ComputerSource SourceAfter(ComputerSource asked, Listing listing) {
    if (listing == Listing::Computers) return ComputerSource::None;
    switch (asked) {
    case ComputerSource::BrowseList:
        return listing == Listing::NoRows ? ComputerSource::Directory : ComputerSource::Discovery;
    case ComputerSource::Directory:
        return ComputerSource::Discovery;
    default:
        return ComputerSource::None;
    }
}

Listing ListingOf(const NetResourceTable& table) {
    return ListsAnyComputer(table) ? Listing::Computers : Listing::NoComputers;
}

namespace {

// Names come from discovery's workers, each in its turn: the signal is up
// while nobody adds, and a worker waits for it asleep.
void DiscoverComputers(const DiscoveryTimes& times, std::vector<std::u16string>& names) {
    const platform::SignalHandle turn = platform::CreateSignal(true);
    if (turn == 0) return;
    platform::RaiseSignal(turn);
    RunDiscovery(
        times, [] { return false; },
        [&](const std::u16string& name) {
            platform::WaitForSignal(turn, 0xFFFFFFFFu);
            names.push_back(name);
            platform::RaiseSignal(turn);
        });
    platform::ReleaseSignal(turn);
}

}  // namespace

std::vector<std::u16string> EveryComputer(const DiscoveryTimes& times) {
    std::vector<std::u16string> names;
    ComputerSource source = ComputerSource::BrowseList;
    while (source != ComputerSource::None) {
        Listing listing = Listing::NoComputers;
        names.clear();
        switch (source) {
        case ComputerSource::BrowseList: {
            NetworkRecords records;
            listing = Listing::NoRows;
            if (EnumerateNetworkAnew(records)) {
                names = ComputerNamesIn(records.NetResources);
                listing = names.empty() ? Listing::NoComputers : Listing::Computers;
            }
            break;
        }
        case ComputerSource::Directory:
            if (const DirectorySetting setting = DirectorySettingInForce();
                DirectoryToRead(setting) &&
                ReadDirectoryComputers(setting, names) == DirectoryOutcome::Listed) {
                listing = Listing::Computers;
            }
            break;
        case ComputerSource::Discovery:
            if (DiscoveryAllowed()) DiscoverComputers(times, names);
            break;
        case ComputerSource::None:
            break;
        }
        source = SourceAfter(source, listing);
    }
    for (NamedComputer& named : NamedComputers()) names.push_back(std::move(named.name));
    return names;
}

std::vector<NamedComputer> NamedComputers() {
    std::vector<NamedComputer> named;
    const auto take = [&named](const std::vector<std::u16string>& texts, bool byHand) {
        for (const std::u16string& text : texts) {
            CheckedName checked = CheckComputerName(text);
            if (checked.mistake.empty()) named.push_back({std::move(checked.name), byHand});
        }
    };
    take(ReadPolicyComputers(), false);
    take(ReadAddedComputers(), true);
    return named;
}
