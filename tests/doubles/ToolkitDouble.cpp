// The toolkit in memory, with the Win32 realisation's synchronous Resize.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <thread>
#include <mutex>

#include "DiscoveryDouble.h"
#include "Doubles.h"
#include "ThreadsDouble.h"

namespace doubles {
namespace {

std::string Twips(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

void Note(const std::string& entry) {
    std::lock_guard<std::mutex> lock(JournalGuard());
    Journal().push_back(entry);
}

const char* StateName(ui::WindowState state) {
    switch (state) {
    case ui::WindowState::Normal: return "Normal";
    case ui::WindowState::Minimised: return "Minimised";
    case ui::WindowState::Maximised: return "Maximised";
    }
    return "?";
}

// Fold the letters the tests use, as the platform's sorted list compares.
char16_t Fold(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'а' && c <= u'я') return static_cast<char16_t>(c - u'а' + u'А');
    if (c == u'ё') return u'Ё';
    return c;
}

bool SortsBefore(const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

}  // namespace

ScreenSettings& Screen() {
    static ScreenSettings settings;
    return settings;
}

InputBoxSettings& InputBoxes() {
    static InputBoxSettings settings;
    return settings;
}

std::vector<WarningBoxCall>& WarningBoxes() {
    static std::vector<WarningBoxCall> boxes;
    return boxes;
}

}  // namespace doubles

using doubles::Journal;
using doubles::Note;
using doubles::Twips;

namespace ui {

void Window::Impl::RaiseResize() {
    Note("Window.Resize");
    if (self->Resize) self->Resize();
}

void Window::Impl::BeginUnload(CloseReason reason) {
    if (unloading) return;
    if (!closing) {
        closing = true;
        Note("Window.Closing");
        self->Closing();
    }
    if (HoldClose(reason)) return;
    unloading = true;
    Note("Window.QueryUnload");
    bool cancel = false;
    if (self->QueryUnload) self->QueryUnload(cancel, reason);
    if (cancel) {
        unloading = false;
        return;
    }
    Note("Window.Unload");
    if (self->Unload) self->Unload();
    visible = false;
    unloaded = true;
}

void Window::Impl::UserResize(float newWidth, float newHeight) {
    width = newWidth;
    height = newHeight;
    RaiseResize();
}

void Window::Impl::UserSetState(WindowState newState) {
    state = newState;
    RaiseResize();
}

Window::Window(const WindowDesign& design) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->width = design.clientWidth + doubles::FrameWidth;
    impl_->height = design.clientHeight + doubles::FrameHeight;
    impl_->caption = design.caption;
}

Window::~Window() = default;

void Window::Run() {
    Note("Window.Load");
    if (Load) Load();
}

void Window::Show() {
    Note("Window.Show");
    impl_->visible = true;
    if (!impl_->displayed) {
        impl_->displayed = true;
        impl_->RaiseResize();
    }
}

void Window::Hide() {
    Note("Window.Hide");
    impl_->visible = false;
}

float Window::Left() const { return impl_->left; }
float Window::Top() const { return impl_->top; }
float Window::Width() const { return impl_->width; }
float Window::Height() const { return impl_->height; }

void Window::SetLeft(float twips) {
    Note("Window.Left=" + Twips(twips));
    impl_->left = twips;
}

void Window::SetTop(float twips) {
    Note("Window.Top=" + Twips(twips));
    impl_->top = twips;
}

void Window::SetWidth(float twips) {
    Note("Window.Width=" + Twips(twips));
    twips = std::max(0.0f, twips);
    if (twips == impl_->width) return;
    impl_->width = twips;
    impl_->RaiseResize();
}

void Window::SetHeight(float twips) {
    Note("Window.Height=" + Twips(twips));
    twips = std::max(0.0f, twips);
    if (twips == impl_->height) return;
    impl_->height = twips;
    impl_->RaiseResize();
}

WindowState Window::State() const { return impl_->state; }

void Window::SetState(WindowState state) {
    Note(std::string("Window.State=") + doubles::StateName(state));
    if (state == impl_->state) return;
    impl_->state = state;
    impl_->RaiseResize();
}

float Window::ClientWidth() const { return std::max(0.0f, impl_->width - doubles::FrameWidth); }
float Window::ClientHeight() const {
    return std::max(0.0f, impl_->height - doubles::FrameHeight);
}

std::u16string Window::Caption() const { return impl_->caption; }

void Window::SetCaption(const std::u16string& caption) {
    Note("Window.Caption=" + doubles::Utf8(caption));
    impl_->caption = caption;
}

void Window::SetEnabled(bool enabled) {
    Note(std::string("Window.Enabled=") + (enabled ? "true" : "false"));
    impl_->enabled = enabled;
}

void Window::SetShowInTaskbar(bool show) {
    Note(std::string("Window.ShowInTaskbar=") + (show ? "true" : "false"));
    impl_->showInTaskbar = show;
}

NativeHandle Window::Handle() const { return 0x1234; }
NativeHandle Window::IconHandle() const { return 0x5678; }

void Window::SetPointer(Pointer pointer) {
    Note(pointer == Pointer::Hourglass ? "Window.Pointer=Hourglass" : "Window.Pointer=Default");
    impl_->pointer = pointer;
}

void Window::SetNotificationIcon(std::uint32_t id) { impl_->notificationIcon = id; }

void Window::PopupMenu(Menu& menu) {
    Note("Window.PopupMenu=" + doubles::Utf8(menu.impl().caption));
    ++impl_->popups;
}

void Window::RequestUnload() {
    Note("Window.RequestUnload");
    impl_->BeginUnload(CloseReason::Code);
}

void TextBox::Impl::Type(const std::u16string& typed) {
    text += typed;
    if (self->Change) self->Change();
}

TextBox::TextBox(Window& parent, const TextBoxDesign& design) : impl_(std::make_unique<Impl>()) {
    impl_->window = &parent.impl();
    impl_->bounds = design.bounds;
    impl_->design = design;
    impl_->self = this;
}

TextBox::~TextBox() = default;

std::u16string TextBox::Text() const { return impl_->text; }

void TextBox::SetText(const std::u16string& text) {
    Note("Text1.Text=" + doubles::Utf8(text));
    if (text == impl_->text) return;
    impl_->text = text;
    if (Change) Change();
}

bool TextBox::Visible() const { return impl_->window->visible; }

void TextBox::SetFocus() {
    Note("Text1.SetFocus");
    impl_->window->focus = u"Text1";
}

float TextBox::Left() const { return impl_->bounds.left; }
float TextBox::Top() const { return impl_->bounds.top; }
float TextBox::Width() const { return impl_->bounds.width; }
float TextBox::Height() const { return impl_->bounds.height; }
void TextBox::SetLeft(float twips) { impl_->bounds.left = twips; }
void TextBox::SetTop(float twips) { impl_->bounds.top = twips; }
void TextBox::SetWidth(float twips) { impl_->bounds.width = twips; }
void TextBox::SetHeight(float twips) { impl_->bounds.height = twips; }

void CheckList::Impl::ClickItem(int index) {
    auto& item = Items()[static_cast<std::size_t>(index)];
    item.second = !item.second;
    self->Click(ClickSource::Mouse);
}

void CheckList::Impl::PressSpace(int index) {
    auto& item = Items()[static_cast<std::size_t>(index)];
    item.second = !item.second;
    self->Click(ClickSource::Keyboard);
}

void CheckList::Impl::AskForMenu() {
    if (contextMenu == nullptr) return;
    if (self->MenuOpening) self->MenuOpening();
    Note("List1.PopupMenu=" + doubles::Utf8(contextMenu->impl().caption));
}

void CheckList::Impl::RightClick(int index) {
    current = index;
    AskForMenu();
}

// Sorting what was added since the last read keeps a refill at n log n.
std::vector<std::pair<std::u16string, bool>>& CheckList::Impl::Items() {
    if (sorted_ < items_.size()) {
        auto byText = [](const std::pair<std::u16string, bool>& a,
                         const std::pair<std::u16string, bool>& b) {
            return doubles::SortsBefore(a.first, b.first);
        };
        const auto middle = items_.begin() + static_cast<std::ptrdiff_t>(sorted_);
        std::stable_sort(middle, items_.end(), byText);
        std::inplace_merge(items_.begin(), middle, items_.end(), byText);
        sorted_ = items_.size();
    }
    return items_;
}

void CheckList::Impl::Add(const std::u16string& text) { items_.emplace_back(text, false); }

void CheckList::Impl::Remove(int index) {
    Items();
    items_.erase(items_.begin() + index);
    sorted_ = items_.size();
    current = -1;
}

void CheckList::Impl::Clear() {
    items_.clear();
    sorted_ = 0;
    current = -1;
}

std::u16string CheckList::Impl::ShownText() { return items_.empty() ? emptyText : u""; }

CheckList::CheckList(Window& parent, const ListDesign& design) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->window = &parent.impl();
    impl_->bounds = design.bounds;
}

CheckList::~CheckList() = default;

void CheckList::Clear() {
    Note("List1.Clear");
    impl_->Clear();
}

void CheckList::AddItem(const std::u16string& text) {
    // The current item stays the current one, at its new place.
    const int current = impl_->current;
    const std::u16string was = current >= 0 ? Item(current) : u"";
    impl_->Add(text);
    if (current >= 0) {
        const auto& items = impl_->Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].first == was) impl_->current = static_cast<int>(i);
        }
    }
}

void CheckList::RemoveItem(int index) {
    Note("List1.RemoveItem=" + doubles::Utf8(Item(index)));
    impl_->Remove(index);
}

void CheckList::SetChecked(int index, bool checked) {
    impl_->Items()[static_cast<std::size_t>(index)].second = checked;
}

int CheckList::Current() const { return impl_->current; }
void CheckList::SetCurrent(int index) { impl_->current = index; }

int CheckList::Count() const { return static_cast<int>(impl_->Items().size()); }
std::u16string CheckList::Item(int index) const {
    return impl_->Items()[static_cast<std::size_t>(index)].first;
}
bool CheckList::Checked(int index) const {
    return impl_->Items()[static_cast<std::size_t>(index)].second;
}
void CheckList::CheckAll(bool checked) {
    Note(std::string("List1.CheckAll=") + (checked ? "true" : "false"));
    for (auto& item : impl_->Items()) item.second = checked;
    Click(ClickSource::Program);
}
void CheckList::SetContextMenu(Menu& menu) { impl_->contextMenu = &menu; }
void CheckList::SetEmptyText(const std::u16string& text) {
    Note("List1.EmptyText=" + doubles::Utf8(text));
    impl_->emptyText = text;
}
std::u16string CheckList::EmptyText() const { return impl_->emptyText; }
float CheckList::Left() const { return impl_->bounds.left; }
float CheckList::Width() const { return impl_->bounds.width; }
void CheckList::SetLeft(float twips) { impl_->bounds.left = twips; }
void CheckList::SetHeight(float twips) { impl_->bounds.height = twips; }

void ButtonGroup::Impl::Press(int index) {
    if (self->Click) self->Click(index);
}

void ButtonGroup::Impl::PressEsc() {
    for (const auto& [index, design] : buttons) {
        if (design.cancel) Press(index);
    }
}

ButtonGroup::ButtonGroup(Window&) : impl_(std::make_unique<Impl>()) { impl_->self = this; }
ButtonGroup::~ButtonGroup() = default;
void ButtonGroup::Add(int index, const ButtonDesign& design) { impl_->buttons[index] = design; }
float ButtonGroup::Top(int index) const { return impl_->buttons.at(index).bounds.top; }
float ButtonGroup::Height(int index) const { return impl_->buttons.at(index).bounds.height; }
void ButtonGroup::SetLeft(int index, float twips) { impl_->buttons.at(index).bounds.left = twips; }
void ButtonGroup::SetTop(int index, float twips) { impl_->buttons.at(index).bounds.top = twips; }

Label::Label(Window&, const LabelDesign& design) : impl_(std::make_unique<Impl>()) {
    impl_->design = design;
    impl_->caption = design.caption;
    impl_->visible = design.visible;
}
Label::~Label() = default;

void Label::Show() {
    Note("Label.Show=" + doubles::Utf8(impl_->caption));
    impl_->visible = true;
}

void Label::Hide() {
    Note("Label.Hide=" + doubles::Utf8(impl_->caption));
    impl_->visible = false;
}

void Label::SetCaption(const std::u16string& caption) {
    Note("Label.Caption=" + doubles::Utf8(caption));
    impl_->caption = caption;
}

void Label::Labels(TextBox& control) { impl_->labels = &control; }

Menu::Menu(Window&, const char16_t* caption) : impl_(std::make_unique<Impl>()) {
    impl_->caption = caption;
}
Menu::~Menu() = default;

void MenuItem::Impl::Choose() {
    if (enabled && self->Click) self->Click();
}

MenuItem::MenuItem(Menu& menu, const char16_t* caption, bool enabled)
    : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->caption = caption;
    impl_->enabled = enabled;
    menu.impl().items.push_back(impl_.get());
}
MenuItem::~MenuItem() = default;

void MenuItem::SetVisible(bool visible) {
    Note("Menu." + doubles::Utf8(impl_->caption) + (visible ? "=shown" : "=hidden"));
    impl_->visible = visible;
}

void MenuItem::SetEnabled(bool enabled) {
    Note("Menu." + doubles::Utf8(impl_->caption) + (enabled ? "=enabled" : "=disabled"));
    impl_->enabled = enabled;
}

const char16_t* AppTitle() { return u"Pellwyn"; }
float ScreenWidth() { return doubles::Screen().width; }
float ScreenHeight() { return doubles::Screen().height; }
float TwipsPerPixelX() { return doubles::Screen().twipsPerPixel; }

// The monitor the rectangle overlaps most, else the one whose centre is nearest.
Bounds WorkAreaNear(const Bounds& outer) {
    const auto& screen = doubles::Screen();
    std::vector<Bounds> monitors = screen.monitors;
    if (monitors.empty()) monitors.push_back({0, 0, ScreenWidth(), ScreenHeight()});
    std::size_t nearest = 0;
    float best = -1e30f;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Bounds& m = monitors[i];
        const float w = std::min(outer.left + outer.width, m.left + m.width) -
                        std::max(outer.left, m.left);
        const float h = std::min(outer.top + outer.height, m.top + m.height) -
                        std::max(outer.top, m.top);
        const float dx = (m.left + m.width / 2) - (outer.left + outer.width / 2);
        const float dy = (m.top + m.height / 2) - (outer.top + outer.height / 2);
        const float score = w > 0 && h > 0 ? w * h : -(dx * dx + dy * dy);
        if (score > best) {
            best = score;
            nearest = i;
        }
    }
    return nearest < screen.workAreas.size() ? screen.workAreas[nearest] : monitors[nearest];
}

bool OnAnyMonitor(float left, float top, float width, float height) {
    std::vector<Bounds> monitors = doubles::Screen().monitors;
    if (monitors.empty()) monitors.push_back({0, 0, ScreenWidth(), ScreenHeight()});
    const float right = left + std::max(width, 1.0f);
    const float bottom = top + std::max(height, 1.0f);
    return std::any_of(monitors.begin(), monitors.end(), [&](const Bounds& m) {
        return left < m.left + m.width && right > m.left && top < m.top + m.height &&
               bottom > m.top;
    });
}

bool InputBox(Window&, const InputBoxDesign& design, std::u16string& text,
              util::FunctionRef<std::u16string(std::u16string&)> check) {
    Note(std::string("InputBox=") + doubles::Utf8(design.title));
    auto& boxes = doubles::InputBoxes();
    boxes.calls.push_back({design.title, design.prompt, {}});
    while (!boxes.typed.empty() && boxes.typed.front()) {
        std::u16string typed = *boxes.typed.front();
        boxes.typed.erase(boxes.typed.begin());
        const std::u16string mistake = check(typed);
        if (mistake.empty()) {
            text = typed;
            return true;
        }
        boxes.calls.back().mistakes.push_back(mistake);
    }
    if (!boxes.typed.empty()) boxes.typed.erase(boxes.typed.begin());
    return false;
}

void WarningBox(Window& owner, const std::u16string& text, const std::u16string& title) {
    Note("WarningBox");
    doubles::WarningBoxes().push_back({text, title, owner.impl().pointer});
}

}  // namespace ui

// Waiting for other threads' work: the test's WhileWaiting stands for the
// events that arrive meanwhile.
namespace ui {

// As on Win32: at session end the work is waited for and the close goes on.
bool Window::Impl::HoldClose(CloseReason reason) {
    if (busy == 0) return false;
    if (reason == CloseReason::SessionEnd) {
        for (NativeHandle handle : *waiting) {
            while (!doubles::ThreadEnded(handle)) std::this_thread::yield();
        }
        return false;
    }
    Note("Window.CloseHeld");
    heldClose = true;
    heldReason = reason;
    return true;
}

bool Window::WaitWhileBusy(const std::vector<NativeHandle>& handles) {
    Impl& w = *impl_;
    Note("Window.WaitWhileBusy");
    ++w.busy;
    const std::vector<NativeHandle>* outer = w.waiting;
    w.waiting = &handles;
    auto pending = [&handles] {
        for (NativeHandle handle : handles) {
            if (!doubles::ThreadEnded(handle)) return true;
        }
        return false;
    };
    // As the window's own loop does meanwhile, work posted from other threads runs.
    while (pending()) {
        doubles::RunPosted();
        if (doubles::WhileWaiting()) doubles::WhileWaiting()();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    --w.busy;
    w.waiting = outer;
    Note("Window.WaitOver");
    if (w.busy == 0 && w.heldClose) {
        w.heldClose = false;
        w.BeginUnload(w.heldReason);
    }
    return !w.unloaded;
}

bool Window::Busy() const { return impl_->busy > 0; }

}  // namespace ui

// Work handed back from other threads: queued until the test runs it as the
// window's loop would.
namespace {

std::mutex& PostedLock() {
    static std::mutex lock;
    return lock;
}

std::vector<util::Task>& Posted() {
    static std::vector<util::Task> tasks;
    return tasks;
}

}  // namespace

bool ui::PostToWindow(NativeHandle window, util::Task task) {
    if (window == 0) return false;
    std::lock_guard<std::mutex> guard(PostedLock());
    Posted().push_back(std::move(task));
    return true;
}

int doubles::PostedTasks() {
    std::lock_guard<std::mutex> guard(PostedLock());
    return static_cast<int>(Posted().size());
}

int doubles::RunPosted(int most) {
    std::vector<util::Task> tasks;
    {
        std::lock_guard<std::mutex> guard(PostedLock());
        auto& posted = Posted();
        const auto end = most < 0 || static_cast<std::size_t>(most) >= posted.size()
                             ? posted.end()
                             : posted.begin() + most;
        tasks.assign(std::make_move_iterator(posted.begin()), std::make_move_iterator(end));
        posted.erase(posted.begin(), end);
    }
    for (auto& task : tasks) task.Run();
    return static_cast<int>(tasks.size());
}

void doubles::DropPosted() {
    std::lock_guard<std::mutex> guard(PostedLock());
    Posted().clear();
}
