"""Ticking and unticking every one of 2,000 computers: Ctrl+A and the list's
menu, opened by a right click, Shift+F10 or the menu key.

The ticks are read through the list's accessible object, as a screen reader
reads them, and the reader must hear a state change for each item whose tick
changed, and for no other."""
import pytest

from conftest import neighbourhood, sent_messages, wait_for
from test_accessibility import EVENT_OBJECT_STATECHANGE, listen  # noqa: F401 (a fixture)
from test_network import item_centre
from test_sending import label3
from test_tray import typed_text

COMPUTERS = 2000
TICKED_FIRST = (0, 2, 4)           # clicked and sent to before each command
TICK_ALL, UNTICK_ALL = 0, 1        # the menu's items, top to bottom


def start(launch):
    app = launch(network=neighbourhood(generate=(COMPUTERS, 'PC', 5)), answers={})
    wait_for(lambda: app.count() == COMPUTERS, what=f'{COMPUTERS} computers')
    return app, app.control(cls='ListBox')


def ticks(app):
    return [i['ticked'] for i in app.list_items()]


def sent_to_three(launch, desktop):
    """The list of 2,000 with three ticked and sent to: «отправлено» shows."""
    app, lst = start(launch)
    for index in TICKED_FIRST:
        desktop.click(*item_centre(app, index))
    wait_for(lambda: sum(ticks(app)) == len(TICKED_FIRST), what='three ticks')
    app.click_control(cls='Edit')
    desktop.type('18:00')
    wait_for(lambda: typed_text(app, '18:00'), what='the message')
    app.click_control(text='Отправить')
    wait_for(lambda: label3(app), what='«отправлено»')
    # «отправлено» shows with the first delivery; the others go side by side.
    wait_for(lambda: len(sent_messages(app)) == len(TICKED_FIRST), what='the three sends')
    return app, lst


def focus_the_list(desktop, app):
    desktop.key('shift+Tab')
    wait_for(lambda: (app.focused() or {}).get('class') == 'ListBox', what='the list focused')


def open_menu(desktop):
    return wait_for(lambda: desktop.inspect('menu')['menus'], what='the menu')[0]


def item_screen(desktop, lst, index):
    return desktop.inspect('item', lst['hwnd'], index)['screen']


def by_ctrl_a(desktop, app, lst, name):
    focus_the_list(desktop, app)
    desktop.key('ctrl+a')


def from_the_mouse(item):
    def choose(desktop, app, lst, name):
        x, y, w, h = lst['screen']
        at = (x + w // 3, y + h // 2)
        desktop.click(*at, button=3)
        menu = open_menu(desktop)
        assert menu['screen'][:2] == list(at)              # at the pointer
        desktop.screenshot(f'{name}-menu')
        rows = desktop.menu_items()
        # Ticking, unticking, and adding a computer: the one under the
        # pointer was found, so it cannot be removed.
        assert len(rows) == 3 and all(r['enabled'] for r in rows)
        desktop.click(*rows[item]['centre'])
    return choose


def from_the_keyboard(key, item):
    def choose(desktop, app, lst, name):
        focus_the_list(desktop, app)
        desktop.key(key)
        menu = open_menu(desktop)
        # Below the current item, the last one clicked, past its check box.
        x, y, w, h = item_screen(desktop, lst, TICKED_FIRST[-1])
        assert menu['screen'][:2] == [x + h, y + h]
        desktop.screenshot(f'{name}-menu')
        desktop.key(*['Down'] * (item + 1), 'Return')
    return choose


CASES = [
    # name, command, every item ticked after it, where the focus is after it
    ('ctrl_a', by_ctrl_a, True, 'ListBox'),
    ('right_click_tick_all', from_the_mouse(TICK_ALL), True, 'Edit'),
    ('right_click_untick_all', from_the_mouse(UNTICK_ALL), False, 'Edit'),
    ('shift_f10_tick_all', from_the_keyboard('shift+F10', TICK_ALL), True, 'ListBox'),
    ('shift_f10_untick_all', from_the_keyboard('shift+F10', UNTICK_ALL), False, 'ListBox'),
    ('menu_key_tick_all', from_the_keyboard('Menu', TICK_ALL), True, 'ListBox'),
    ('menu_key_untick_all', from_the_keyboard('Menu', UNTICK_ALL), False, 'ListBox'),
]


@pytest.mark.parametrize('name,command,ticked,focus', CASES, ids=[c[0] for c in CASES])
def test_every_computer_is_ticked_or_unticked_and_the_reader_hears_each_change(
        launch, desktop, listen, name, command, ticked, focus):
    app, lst = sent_to_three(launch, desktop)
    reader = listen(app, bare=True)
    command(desktop, app, lst, name)

    wait_for(lambda: ticks(app) == [ticked] * COMPUTERS, what='every tick set')
    assert wait_for(lambda: not label3(app), what='«отправлено» to go')
    assert not desktop.inspect('menu')['menus']
    assert app.focused()['class'] == focus
    # What a screen reader reads of the list now.
    acc = desktop.inspect('acc-ticks', lst['hwnd'])
    assert acc['count'] == COMPUTERS
    assert acc['checked'] == (list(range(1, COMPUTERS + 1)) if ticked else [])
    # One state change for each item whose tick changed: child i + 1 is item i.
    before = {i + 1 for i in TICKED_FIRST}
    changed = set(range(1, COMPUTERS + 1)) - before if ticked else before
    heard = wait_for(lambda: (lambda e: len(e) >= len(changed) and e)(
        reader.heard(EVENT_OBJECT_STATECHANGE, lst['hwnd'])), timeout=60, what='the events')
    assert sorted(e['child'] for e in heard) == sorted(changed)
    desktop.screenshot(f'{name}-after')


def test_esc_or_a_click_elsewhere_closes_the_menu_and_changes_nothing(launch, desktop):
    app, lst = sent_to_three(launch, desktop)
    before = ticks(app)

    x, y, w, h = lst['screen']
    desktop.click(x + w // 3, y + h // 2, button=3)
    open_menu(desktop)
    desktop.key('Escape')
    wait_for(lambda: not desktop.inspect('menu')['menus'], what='the menu to close')
    # Esc closed the menu and nothing else: the window is not in the tray.
    assert app.window()['visible']
    assert ticks(app) == before and label3(app)

    # With no current item the keyboard opens it at the list's corner, inside
    # the list's two-pixel border.
    app.click_control(text='Обновить сеть')
    wait_for(lambda: not any(ticks(app)) and len(app.items()) == COMPUTERS, what='the refill')
    focus_the_list(desktop, app)
    desktop.key('shift+F10')
    assert open_menu(desktop)['screen'][:2] == [x + 2, y + 2]
    desktop.screenshot('menu-at-the-corner')
    label = app.control(text='Сообщение:')
    desktop.click(*app.centre(label))
    wait_for(lambda: not desktop.inspect('menu')['menus'], what='the menu to close')
    assert not any(ticks(app))
    assert app.window()['visible']
