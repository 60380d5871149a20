// Filling List1 from its sources in their order (SourceAfter): the named
// computers and the browse list here, the directory and WS-Discovery on
// workers. The workers post their answers back, and only those of the latest
// refresh count; a name the list holds as a named computer is not listed again.
#include <atomic>

#include "app/Form1.h"
#include "platform/DiscoverySockets.h"

namespace {

// The generation of the search whose workers may still report; any other stops.
std::atomic<std::uint32_t> Current{0};

void ShowSearchState(Form1& form) { form.List1.SetEmptyText(EmptyListText(form.search.state)); }

void AddDiscoveredComputer(Form1& form, std::uint32_t generation, const std::u16string& name) {
    if (generation != form.search.generation) return;
    if (AddDiscoveredRow(form.network.NetResources, form.search.discovered, name) &&
        !form.named.names.Holds(name)) {
        form.List1.AddItem(name);
    }
}

void EndDiscovery(Form1& form, std::uint32_t generation, bool answered) {
    SearchRecords& s = form.search;
    if (generation != s.generation) return;
    s.state.asking = false;
    s.state.discovery = answered ? DiscoveryOutcome::Answered : DiscoveryOutcome::Silent;
    ShowSearchState(form);
}

// Looks for the computers of a workgroup off the window's thread; their names
// join NetResources and List1 as they come.
void StartDiscovery(Form1& form) {
    SearchRecords& s = form.search;
    if (!DiscoveryAllowed()) {
        s.state.discovery = DiscoveryOutcome::Off;
        return;
    }
    const std::uint32_t generation = s.generation;
    const ui::NativeHandle window = form.window.Handle();
    Form1* target = &form;
    const DiscoveryTimes times = s.times;
    s.state.asking = platform::StartWorker([times, window, target, generation] {
        const bool answered = RunDiscovery(
            times, [generation] { return Current.load() != generation; },
            [&](const std::u16string& name) {
                ui::PostToWindow(window, [target, generation, name] {
                    AddDiscoveredComputer(*target, generation, name);
                });
            });
        ui::PostToWindow(window, [target, generation, answered] {
            EndDiscovery(*target, generation, answered);
        });
    });
    if (!s.state.asking) s.state.discovery = DiscoveryOutcome::Silent;
}

void StartDirectoryRead(Form1& form);

// Asks the source that comes after asked, as what the list holds calls for.
void AskAfter(Form1& form, ComputerSource asked, Listing listing) {
    switch (SourceAfter(asked, listing)) {
    case ComputerSource::Directory: StartDirectoryRead(form); break;
    case ComputerSource::Discovery: StartDiscovery(form); break;
    default: break;
    }
}

void TakeDirectoryAnswer(Form1& form, std::uint32_t generation, DirectoryOutcome outcome,
                         const std::vector<std::u16string>& names) {
    SearchRecords& s = form.search;
    if (generation != s.generation) return;
    s.state.asking = false;
    s.state.directory = outcome;
    if (outcome == DirectoryOutcome::Listed) {
        std::vector<NetResourceEntry> rows;
        for (const std::u16string& name : names) {
            AddServerRow(rows, name);
            if (!form.named.names.Holds(name)) form.List1.AddItem(name);
        }
        form.network.NetResources = std::move(rows);
        return;
    }
    // The list as the browse list left it.
    FillComputerList(form);
    AskAfter(form, ComputerSource::Directory, ListingOf(form.network.NetResources));
}

// Reads the directory off the window's thread; the list waits for its answer.
void StartDirectoryRead(Form1& form) {
    const DirectorySetting setting = DirectorySettingInForce();
    const std::uint32_t generation = form.search.generation;
    // A workgroup computer without the setting has no directory to wait for.
    if (!DirectoryToRead(setting)) {
        TakeDirectoryAnswer(form, generation, DirectoryOutcome::None, {});
        return;
    }
    const ui::NativeHandle window = form.window.Handle();
    Form1* target = &form;
    form.search.state.asking = platform::StartWorker([setting, window, target, generation] {
        std::vector<std::u16string> names;
        const DirectoryOutcome outcome = ReadDirectoryComputers(setting, names);
        ui::PostToWindow(window, [target, generation, outcome, names = std::move(names)] {
            TakeDirectoryAnswer(*target, generation, outcome, names);
            ShowSearchState(*target);
        });
    });
    if (!form.search.state.asking) {
        TakeDirectoryAnswer(form, generation, DirectoryOutcome::Unreachable, {});
    }
}

// Clears List1 and lists the named computers in it, each once.
void ListNamedComputers(Form1& form) {
    form.List1.Clear();
    NamedRecords& named = form.named;
    named.names = DistinctNames{};
    for (const NamedComputer& computer : named.computers) {
        if (named.names.Add(computer.name)) form.List1.AddItem(computer.name);
    }
}

}  // namespace

void RefreshNetwork(Form1& form) {
    StopSearch(form);
    form.window.SetPointer(ui::Pointer::Hourglass);
    form.named.computers = NamedComputers();
    if (EnumerateNetworkAnew(form.network)) {
        FillComputerList(form);
        AskAfter(form, ComputerSource::BrowseList, ListingOf(form.network.NetResources));
    } else {
        // The directory's answer fills it, or the browse list's table when it has none.
        ListNamedComputers(form);
        AskAfter(form, ComputerSource::BrowseList, Listing::NoRows);
    }
    form.window.SetPointer(ui::Pointer::Default);
    ShowSearchState(form);
}

void FillComputerList(Form1& form) {
    ListNamedComputers(form);
    for (const std::u16string& name : ComputerNamesIn(form.network.NetResources)) {
        if (!form.named.names.Holds(name)) form.List1.AddItem(name);
    }
}

void StopSearch(Form1& form) {
    SearchRecords& s = form.search;
    s.generation = ++Current;
    DropDiscoveredRows(form.network.NetResources, s.discovered);
    s.state = SearchState{};
}
