"""Finding a computer in the list by typing the start of its name."""
import os
import signal
import time

import pytest

from conftest import neighbourhood, wait_for
from test_accessibility import EVENT_OBJECT_FOCUS, listen  # noqa: F401 (a fixture)

CYRILLIC = ['МИР', 'ЁЛКА', 'ЖЁЛУДЬ', 'Борис', 'ЕЛЬ']
PAUSE = 1.5       # seconds without a key: the next letter starts a new search


def start(launch):
    records = [(None, rf'\\{name}', None, None) for name in CYRILLIC]
    app = launch(network=neighbourhood(records, generate=(2000, 'PC', 5)), answers={})
    wait_for(lambda: app.count() == 2000 + len(CYRILLIC), what='the computers')
    lst = app.control(cls='ListBox')
    desktop = app.desktop
    desktop.key('shift+Tab')
    wait_for(lambda: (app.focused() or {}).get('class') == 'ListBox', what='the list focused')
    return app, lst


def current(desktop, lst):
    """The current item as a screen reader finds it: its child id and name."""
    acc = desktop.inspect('acc-focus', lst['hwnd'])
    return acc.get('focus'), acc.get('focus_name')


def in_view(desktop, lst, child):
    item = desktop.inspect('item', lst['hwnd'], child - 1)
    _, _, _, h = lst['screen']
    return 0 <= item['rect'][1] and item['rect'][1] + item['rect'][3] <= h


def test_typed_letters_find_the_first_computer_they_begin_and_a_pause_starts_anew(
        launch, desktop, listen):
    app, lst = start(launch)
    reader = listen(app)
    names = app.items()

    desktop.type('PC0150')
    found = wait_for(lambda: (lambda c: c[1] == 'PC01500' and c)(current(desktop, lst)),
                     what='PC01500 current')
    assert found[0] == names.index('PC01500') + 1
    assert in_view(desktop, lst, found[0])
    wait_for(lambda: reader.heard(EVENT_OBJECT_FOCUS, lst['hwnd'], found[0]),
             what='the reader told of PC01500')
    desktop.screenshot('typed-PC0150')

    # Right after it, more letters go on with the same search: no name begins
    # with PC0150X, so PC01500 stays current.
    desktop.type('x')
    time.sleep(0.3)
    assert current(desktop, lst)[1] == 'PC01500'

    time.sleep(PAUSE)
    desktop.type('PC02')
    found = wait_for(lambda: (lambda c: c[1] == 'PC02000' and c)(current(desktop, lst)),
                     what='PC02000 current')
    assert in_view(desktop, lst, found[0])
    wait_for(lambda: reader.heard(EVENT_OBJECT_FOCUS, lst['hwnd'], found[0]),
             what='the reader told of PC02000')

    # Finding ticks nothing, and the focus stays in the list.
    assert not any(i['ticked'] for i in app.list_items())
    assert app.focused()['class'] == 'ListBox'


# Latin ids: the test's folder is named after its id, and Wine takes the
# backslashes pytest writes for other letters as folder separators.
@pytest.mark.parametrize('typed,name', [('мир', 'МИР'), ('ёл', 'ЁЛКА'), ('жёл', 'ЖЁЛУДЬ'),
                                        ('бор', 'Борис'), ('ел', 'ЕЛЬ')],
                         ids=['mir', 'yo_elka', 'zhyolud', 'boris', 'ye_el'])
def test_cyrillic_names_are_found_by_lower_case_letters(launch, desktop, typed, name):
    app, lst = start(launch)
    desktop.type(typed)
    wait_for(lambda: current(desktop, lst)[1] == name, what=f'{name} current')
    assert not any(i['ticked'] for i in app.list_items())


def test_letters_typed_while_the_window_is_busy_are_one_search(launch, desktop):
    # A window that stops answering while the letters come finds them all
    # waiting when it goes on, the letters the keyboard has no key for too.
    app, lst = start(launch)
    os.kill(app.process.pid, signal.SIGSTOP)
    try:
        desktop.type('жёл')
        time.sleep(0.3)
    finally:
        os.kill(app.process.pid, signal.SIGCONT)
    wait_for(lambda: current(desktop, lst)[1] == 'ЖЁЛУДЬ', what='ЖЁЛУДЬ current')
