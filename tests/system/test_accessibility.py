"""The window as a screen reader meets it: the computer list's items with their
ticks, the events that announce changes, and the text box's name.

The inspection program plays the reader: it reads the list through
AccessibleObjectFromWindow in its own process and listens with SetWinEventHook.
"""
import json
import subprocess

import pytest

from conftest import INSPECT, neighbourhood, wait_for
from test_network import item_centre

COMPUTERS = [(None, rf'\\{name}', None, None) for name in ('Борис', 'ALPHA', 'МИР', 'beta')]

EVENT_OBJECT_FOCUS = 0x8005
EVENT_OBJECT_STATECHANGE = 0x800A
ROLE_SYSTEM_CHECKBUTTON = 0x2C
ROLE_SYSTEM_TEXT = 0x2A
STATE_SELECTED = 0x2
STATE_FOCUSED = 0x4
STATE_CHECKED = 0x10
STATE_FOCUSABLE = 0x100000
STATE_SELECTABLE = 0x200000
S_OK = '00000000'
S_FALSE = '00000001'
E_INVALIDARG = '80070057'
RPC_E_DISCONNECTED = '80010108'
PROBE = INSPECT.parent / 'list_probe.exe'
TICK = 'Отметить'
UNTICK = 'Снять отметку'


class Reader:
    """The inspection program listening to one process's focus and state-change events."""

    def __init__(self, desktop, app, bare=False):
        self.path = app.folder / 'reader-events.txt'
        self.file = open(self.path, 'w')
        self.process = subprocess.Popen(
            ['wine', str(INSPECT), 'acc-events', str(app.window()['pid']), '300',
             *(['bare'] if bare else [])],
            env=desktop.env, stdout=self.file, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.lines() and self.lines()[0].get('listening'), what='the reader')

    def lines(self):
        text = self.path.read_text(encoding='utf-8')
        return [json.loads(line) for line in text.split('\n')[:-1]]

    def heard(self, event, hwnd, child=None):
        return [e for e in self.lines()[1:] if e['event'] == event and e['hwnd'] == hwnd and
                (child is None or e['child'] == child)]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        self.file.close()


@pytest.fixture
def listen(desktop):
    readers = []

    def start(app, bare=False):
        readers.append(Reader(desktop, app, bare))
        return readers[-1]

    yield start
    for reader in readers:
        reader.stop()


def read(desktop, control):
    answer = desktop.inspect('acc', control['hwnd'])
    assert answer['hr'] == S_OK
    return answer


def ticked(child):
    return bool(child['state'] & STATE_CHECKED)


def start_with_list(launch):
    app = launch(network=neighbourhood(COMPUTERS))
    wait_for(lambda: len(app.items()) == len(COMPUTERS), what='the list')
    return app, app.control(cls='ListBox')


def test_every_computer_is_a_check_button_named_and_placed_as_the_list_shows_it(launch, desktop):
    app, lst = start_with_list(launch)
    items = app.list_items()
    acc = read(desktop, lst)

    assert acc['count'] == len(items)
    children = acc['children']
    assert [c['name'] for c in children] == [i['text'] for i in items]
    lx, ly, _, _ = lst['screen']
    for index, (child, item) in enumerate(zip(children, items)):
        assert child['role'] == ROLE_SYSTEM_CHECKBUTTON, child
        assert not ticked(child), child
        assert child['state'] & STATE_SELECTABLE and child['state'] & STATE_FOCUSABLE, child
        assert child['action'] == TICK, child
        # Two pixels of the list's sunken border lie outside its client area.
        x, y, w, h = item['rect']
        assert child['location'] == [lx + 2 + x, ly + 2 + y, w, h], child
        assert child['hit'] == index + 1, child
    # Items are simple elements, one column, walked in the list's order.
    assert acc['child1'] == S_FALSE
    assert acc['beyond'] == E_INVALIDARG
    assert acc['first'] == 1 and acc['last'] == len(items)
    assert acc['next'] == [2, 3, 4, None]
    assert acc['previous'] == [None, 1, 2, 3]
    # The text box has the focus, so the list reports none.
    assert acc['focus'] is None


def test_click_and_space_tick_an_item_and_the_reader_hears_each_change(launch, desktop, listen):
    app, lst = start_with_list(launch)
    reader = listen(app)
    names = app.items()
    beta, zhe = names.index('beta') + 1, names.index('Борис') + 1

    desktop.click(*item_centre(app, beta - 1))
    wait_for(lambda: ticked(read(desktop, lst)['children'][beta - 1]), what='beta ticked')
    children = read(desktop, lst)['children']
    assert children[beta - 1]['action'] == UNTICK
    assert [ticked(c) for c in children].count(True) == 1
    changed = wait_for(lambda: reader.heard(EVENT_OBJECT_STATECHANGE, lst['hwnd'], beta),
                       what='the state change of the clicked item')
    assert changed[0]['name'] == 'beta'
    # The click took the focus to the list on its way: no other item was announced.
    assert {e['child'] for e in reader.heard(EVENT_OBJECT_FOCUS, lst['hwnd'])} <= {0, beta}

    # Tab goes round to the list; the caret stands on the clicked item.
    for _ in range(5):
        desktop.key('Tab')
    wait_for(lambda: app.focused() and app.focused()['class'] == 'ListBox', what='the list focused')
    assert wait_for(lambda: read(desktop, lst)['focus'] == beta, what='the reader on the caret')
    wait_for(lambda: reader.heard(EVENT_OBJECT_FOCUS, lst['hwnd'], beta), what='focus on beta')
    state = read(desktop, lst)['children'][beta - 1]['state']
    assert state & STATE_FOCUSED and state & STATE_SELECTED

    desktop.key('Down')
    assert wait_for(lambda: read(desktop, lst)['focus'] == beta + 1, what='the caret moved down')
    wait_for(lambda: reader.heard(EVENT_OBJECT_FOCUS, lst['hwnd'], beta + 1),
             what='focus on the next item')
    assert beta + 1 == zhe

    desktop.key('space')
    wait_for(lambda: ticked(read(desktop, lst)['children'][zhe - 1]), what='Борис ticked')
    heard = wait_for(lambda: reader.heard(EVENT_OBJECT_STATECHANGE, lst['hwnd'], zhe),
                     what='the state change of the item ticked by Space')
    assert heard[0]['name'] == 'Борис' and heard[0]['state'] & STATE_CHECKED
    children = read(desktop, lst)['children']
    assert children[zhe - 1]['action'] == UNTICK
    assert [c['name'] for c in children if ticked(c)] == ['beta', 'Борис']
    # The program's own view of the ticks agrees with the reader's.
    assert [i['ticked'] for i in app.list_items()] == [ticked(c) for c in children]
    # One event per tick, on that item only.
    assert len(reader.heard(EVENT_OBJECT_STATECHANGE, lst['hwnd'])) == 2


def test_the_default_action_ticks_and_unticks(launch, desktop, listen):
    app, lst = start_with_list(launch)
    reader = listen(app)
    for _ in range(5):
        desktop.key('Tab')
    wait_for(lambda: app.focused() and app.focused()['class'] == 'ListBox', what='the list focused')

    assert desktop.inspect('acc-do', lst['hwnd'], 1)['hr'] == S_OK
    child = read(desktop, lst)['children'][0]
    assert ticked(child) and child['action'] == UNTICK
    assert app.list_items()[0]['ticked']
    wait_for(lambda: reader.heard(EVENT_OBJECT_STATECHANGE, lst['hwnd'], 1), what='the event')

    assert desktop.inspect('acc-do', lst['hwnd'], 1)['hr'] == S_OK
    child = read(desktop, lst)['children'][0]
    assert not ticked(child) and child['action'] == TICK
    assert not app.list_items()[0]['ticked']
    wait_for(lambda: len(reader.heard(EVENT_OBJECT_STATECHANGE, lst['hwnd'], 1)) == 2,
             what='the second event')
    # A click's other effects follow too: the focus went back to the text box.
    assert app.focused()['class'] == 'Edit'

    assert desktop.inspect('acc-do', lst['hwnd'], len(COMPUTERS) + 1)['hr'] == E_INVALIDARG
    assert not any(i['ticked'] for i in app.list_items())


def test_a_reader_holding_the_list_gets_errors_once_the_program_is_gone(launch, desktop):
    app, lst = start_with_list(launch)
    out = app.folder / 'reader-held.txt'
    with open(out, 'w') as file:
        holder = subprocess.Popen(['wine', str(INSPECT), 'acc-hold', str(lst['hwnd'])],
                                  env=desktop.env, stdout=file, stderr=subprocess.DEVNULL)
        try:
            held = wait_for(lambda: out.read_text().splitlines(), what='the object held')
            assert json.loads(held[0]) == {'held': S_OK, 'count': len(COMPUTERS)}
            desktop.click(*app.close_box())
            app.wait_ended()
            lines = wait_for(lambda: len(out.read_text().splitlines()) > 1 and
                             out.read_text().splitlines(), what='the answers after the end')
            holder.wait(timeout=30)
        finally:
            if holder.poll() is None:
                holder.kill()
                holder.wait(timeout=10)
    after = json.loads(lines[1])
    assert after['gone']
    for call in ('count', 'name', 'state', 'action'):
        assert int(after[call], 16) & 0x80000000, (call, after)
    assert holder.returncode == 0
    assert app.process.returncode == 0


def test_the_object_answers_disconnected_once_its_list_is_gone(desktop):
    result = json.loads(desktop.wine(PROBE))
    alive = result['alive']
    assert alive['children'] == 2 and alive['first'] == 'ALPHA'
    for call in ('count', 'name', 'state', 'location', 'action'):
        assert alive[call] == S_OK, (call, alive)
    assert alive['focus'] == S_FALSE
    for gone in ('list_deleted', 'window_destroyed'):
        for call in ('count', 'name', 'state', 'location', 'focus', 'action'):
            assert result[gone][call] == RPC_E_DISCONNECTED, (gone, call, result[gone])


def test_the_text_box_is_named_by_its_label(launch, desktop):
    app = launch()
    acc = read(desktop, app.control(cls='Edit'))
    assert acc['self']['name'] == 'Сообщение:'
    assert acc['self']['role'] == ROLE_SYSTEM_TEXT
    # The label is drawn where it was.
    label = app.control(text='Сообщение:')
    assert label['visible'] and label['rect'] == [4, 8, 85, 17]
