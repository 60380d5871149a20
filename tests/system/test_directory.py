"""The computer list filled from the directory (a real slapd on the loopback)
when the browse list has nothing."""
import shutil
import socket
import threading
import time

import pytest

from conftest import WORK, neighbourhood, wait_for
from slapd import SUFFIX, Slapd, computer_names, free_port, ldif

ENABLED = computer_names(3000, cyrillic=40)
DISABLED = ['ВЫКЛЮЧЕН', 'OFFLINE-01', 'OFFLINE-02']
PEOPLE = ['Иван Петров', 'HOST99999']
SERVICES = [('SVC-BACKUP', 'msDS-ManagedServiceAccount'),
            ('СЛУЖБА-ВЕБ', 'msDS-GroupManagedServiceAccount')]
BRANCH = [n for i, n in enumerate(ENABLED) if i % 5 == 4]


@pytest.fixture(scope='module')
def directory():
    folder = WORK / 'slapd' / 'main'
    shutil.rmtree(folder, ignore_errors=True)
    with Slapd(folder).write(ldif(ENABLED, DISABLED, PEOPLE, SERVICES)).start() as server:
        yield server


def set_directory(desktop, name, server=None, base=None):
    desktop.reg('delete', rf'HKCU\Software\{name}', '/f')
    for value, text in (('Server', server), ('Base', base)):
        if text is not None:
            desktop.reg('add', rf'HKCU\Software\{name}\Directory', '/v', value, '/t', 'REG_SZ',
                        '/d', text, '/f', check=True)


def press_refresh(app, desktop):
    """Clicks «Обновить сеть»; the pointer leaves first, so Wine never takes two
    clicks at one spot for a double click."""
    desktop.xdotool('mousemove', 5, 5)
    time.sleep(0.6)
    app.click_control(text='Обновить сеть')


def empty_text(desktop, app):
    """What a screen reader is told of the list itself: its description."""
    return desktop.inspect('acc', app.control(cls='ListBox')['hwnd'])['self']['description']


def shows_grey_text(desktop, app):
    """Whether the list's area shows grey text and nothing darker, as its empty
    text is drawn; the computers' names are black."""
    x, y, w, h = app.control(cls='ListBox')['screen']
    # Two pixels of the list's sunken border lie outside its client area.
    greys = [p[0] for p in desktop.pixels((x + 2, y + 2, w - 4, h - 4)) if p[0] == p[1] == p[2]]
    return sum(1 for v in greys if 140 < v < 200) > 50 and min(greys) >= 140


def ping_ms(desktop, app):
    answer = desktop.inspect('ping', app.hwnd)
    assert answer['answered']
    return answer['ms']


SEARCHING = 'Идёт поиск…'
NOT_FOUND = 'Нет компьютеров\r\n'


def dc_queries(app):
    path = app.folder / 'netapi32-dc-log.txt'
    return path.read_text().splitlines() if path.exists() else []


class SilentListener:
    """Accepts connections on the loopback and never says a word."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(('127.0.0.1', 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.accepted = []
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.accepted.append(conn)

    def close(self):
        self.sock.close()
        for c in self.accepted:
            c.close()


def test_an_empty_browse_list_lists_every_enabled_computer_of_the_directory(launch, desktop,
                                                                            directory):
    set_directory(desktop, 'dirall', server=f'127.0.0.1:{directory.port}')
    app = launch(name='dirall', fresh=False, network=neighbourhood(open_result=1222))
    items = wait_for(app.items, what='the list')
    assert sorted(items) == sorted(ENABLED)
    assert dc_queries(app) == []
    # The refresh asks again and lists the same.
    before = directory.connections()
    press_refresh(app, desktop)
    wait_for(lambda: directory.connections() > before, what='a new connection')
    assert wait_for(lambda: sorted(app.items()) == sorted(ENABLED), what='the list again')


def test_the_base_setting_limits_the_search(launch, desktop, directory):
    set_directory(desktop, 'dirbase', server=f'127.0.0.1:{directory.port}',
                  base=f'ou=Branch,{SUFFIX}')
    app = launch(name='dirbase', fresh=False, network=neighbourhood())
    assert sorted(wait_for(app.items, what='the list')) == sorted(BRANCH)


@pytest.fixture
def policy(desktop):
    """The machine's policy key, where a 32-bit program reads it; gone again
    after the test, since it applies to every copy of the prefix."""
    key = r'HKLM\Software\Policies\pellwyn'
    desktop.reg('delete', key, '/f', '/reg:32')
    yield key
    desktop.reg('delete', key, '/f', '/reg:32')


def test_the_policy_sets_the_server_over_the_users_own_and_its_base_with_it(
        launch, desktop, directory, policy):
    # The user's server is nowhere; the policy names the real one and no base:
    # the user's base belongs to the user's server, so the whole directory is read.
    set_directory(desktop, 'dirpolicy', server='127.0.0.1:1', base=f'ou=Branch,{SUFFIX}')
    desktop.reg('add', policy + r'\Directory', '/v', 'Server', '/t', 'REG_SZ',
                '/d', f'127.0.0.1:{directory.port}', '/f', '/reg:32', check=True)
    app = launch(name='dirpolicy', fresh=False, network=neighbourhood())
    assert sorted(wait_for(lambda: len(app.items()) == len(ENABLED) and app.items(),
                           what='the whole directory')) == sorted(ENABLED)


def test_a_policy_server_that_is_not_text_means_no_directory(launch, desktop, directory, policy):
    set_directory(desktop, 'dirbadpolicy', server=f'127.0.0.1:{directory.port}')
    desktop.reg('add', policy + r'\Directory', '/v', 'Server', '/t', 'REG_DWORD', '/d', '1',
                '/f', '/reg:32', check=True)
    before = directory.connections()
    app = launch(name='dirbadpolicy', fresh=False, network=neighbourhood())
    # Not a word of the directory: it was never asked.
    shown = wait_for(lambda: (empty_text(desktop, app) or '').startswith(NOT_FOUND) and
                     empty_text(desktop, app), what='the list empty')
    assert 'каталог' not in shown
    assert app.items() == [] and directory.connections() == before


def test_without_a_default_naming_context_the_first_naming_context_is_the_base(launch, desktop):
    folder = WORK / 'slapd' / 'plain'
    shutil.rmtree(folder, ignore_errors=True)
    with Slapd(folder, root_dse=False).write(ldif(['PLAIN-1', 'ПРОСТОЙ-2'], ['PLAIN-OFF'])).start() \
            as server:
        set_directory(desktop, 'dirplain', server=f'127.0.0.1:{server.port}')
        app = launch(name='dirplain', fresh=False, network=neighbourhood())
        assert sorted(wait_for(app.items, what='the list')) == ['PLAIN-1', 'ПРОСТОЙ-2']


def test_a_browse_list_with_computers_wins_and_the_directory_is_not_contacted(
        launch, desktop, directory):
    set_directory(desktop, 'dirwins', server=f'127.0.0.1:{directory.port}')
    before = directory.connections()
    app = launch(name='dirwins', fresh=False,
                 network=neighbourhood([(None, r'\\ALPHA', None, None), (None, r'\\МИР', None, None)]))
    assert sorted(wait_for(app.items, what='the list')) == ['ALPHA', 'МИР']
    press_refresh(app, desktop)
    wait_for(lambda: app.mpr_log().count('close') == 2, what='the second enumeration')
    assert directory.connections() == before


def test_a_workgroup_computer_without_the_setting_asks_no_directory(launch, desktop):
    app = launch(network=neighbourhood(open_result=1222))
    press_refresh(app, desktop)
    wait_for(lambda: app.mpr_log().count('open scope=5 type=0 usage=2 start=zero result=1222') == 2,
             what='the second enumeration')
    assert app.items() == []
    assert dc_queries(app) == []


def test_a_stopped_server_lists_nothing_new(launch, desktop):
    folder = WORK / 'slapd' / 'stopped'
    shutil.rmtree(folder, ignore_errors=True)
    server = Slapd(folder).write(ldif(['SOON-GONE'])).start()
    set_directory(desktop, 'dirstop', server=f'127.0.0.1:{server.port}')
    app = launch(name='dirstop', fresh=False, network=neighbourhood())
    assert wait_for(app.items, what='the list') == ['SOON-GONE']
    server.stop()
    # The browse list keeps its last good table when it fails at once; the
    # directory that now fails leaves it so.
    app.forget_mpr_log()
    press_refresh(app, desktop)
    wait_for(lambda: 'close' in app.mpr_log(), what='the enumeration')
    wait_for(lambda: app.focused()['class'] == 'Edit', what='the refresh to end')
    assert app.items() == ['SOON-GONE']
    # A copy started while the server is down lists nothing (once the first has
    # ended: a start beside it would bring its window back instead).
    app.kill()
    again = launch(name='dirstop', fresh=False, network=neighbourhood())
    assert again.items() == []


def test_a_server_that_never_answers_holds_the_program_for_a_bounded_time(launch, desktop):
    listener = SilentListener()
    try:
        set_directory(desktop, 'dirmute', server=f'127.0.0.1:{listener.port}')
        started = time.monotonic()
        app = launch(name='dirmute', fresh=False, network=neighbourhood())
        assert time.monotonic() - started < 12
        assert listener.accepted, 'the program never connected'
        assert app.items() == []
        # The window answers: typing reaches the text box.
        app.click_control(cls='Edit')
        desktop.type('ok')
        assert wait_for(lambda: app.control(cls='Edit')['text'] == 'ok', what='the typed text')
        # So does a refresh, within its bound.
        pressed = time.monotonic()
        press_refresh(app, desktop)
        wait_for(lambda: len(listener.accepted) >= 2, what='the second connection')
        wait_for(lambda: app.focused()['class'] == 'Edit', timeout=10, what='the refresh to end')
        assert time.monotonic() - pressed < 8
        assert app.items() == []
    finally:
        listener.close()


def test_the_window_answers_while_a_silent_directory_is_read(launch, desktop):
    listener = SilentListener()
    try:
        set_directory(desktop, 'dirslow', server=f'127.0.0.1:{listener.port}')
        app = launch(name='dirslow', fresh=False, network=neighbourhood(open_result=1222))
        # On the screen, and answering, while the read waits for the server.
        assert empty_text(desktop, app) == SEARCHING
        assert ping_ms(desktop, app) < 300
        desktop.screenshot('directory_searching')
        assert shows_grey_text(desktop, app)
        wait_for(lambda: listener.accepted, what='the connection')
        # A refresh starts a new read and holds the window no more than the first.
        press_refresh(app, desktop)
        wait_for(lambda: len(listener.accepted) >= 2, what='the second connection')
        assert ping_ms(desktop, app) < 300
        assert empty_text(desktop, app) == SEARCHING
        pressed = time.monotonic()
        assert wait_for(lambda: empty_text(desktop, app) == NOT_FOUND + 'каталог не ответил',
                        timeout=10, what='the read to be given up')
        assert time.monotonic() - pressed < 8
        assert app.items() == []
    finally:
        listener.close()


def test_a_directory_that_refuses_anonymous_reads_says_so(launch, desktop):
    folder = WORK / 'slapd' / 'refusing'
    shutil.rmtree(folder, ignore_errors=True)
    with Slapd(folder, refuse_anonymous=True).write(ldif(['HIDDEN-1', 'HIDDEN-2'])).start() \
            as server:
        set_directory(desktop, 'dirrefuse', server=f'127.0.0.1:{server.port}')
        app = launch(name='dirrefuse', fresh=False, network=neighbourhood(open_result=1222))
        assert wait_for(lambda: empty_text(desktop, app) == NOT_FOUND + 'каталог отказал',
                        what='the reason')
        assert server.connections() >= 1
        assert app.items() == []
        assert shows_grey_text(desktop, app)


def test_an_unreachable_directory_says_so_until_it_lists_computers(launch, desktop):
    port = free_port()
    set_directory(desktop, 'dirdown', server=f'127.0.0.1:{port}')
    app = launch(name='dirdown', fresh=False, network=neighbourhood(open_result=1222))
    assert wait_for(lambda: empty_text(desktop, app) == NOT_FOUND + 'каталог не ответил',
                    what='the reason')
    assert app.items() == []
    desktop.screenshot('directory_unreachable')
    assert shows_grey_text(desktop, app)
    # The server comes up: the next refresh lists its computers, and the list
    # says nothing more of itself.
    folder = WORK / 'slapd' / 'late'
    shutil.rmtree(folder, ignore_errors=True)
    with Slapd(folder, port=port).write(ldif(['LATE-1', 'ПОЗДНИЙ-2'])).start():
        press_refresh(app, desktop)
        assert sorted(wait_for(app.items, what='the list')) == ['LATE-1', 'ПОЗДНИЙ-2']
        assert empty_text(desktop, app) is None
        assert not shows_grey_text(desktop, app)


def test_a_port_nobody_listens_on_is_given_up_at_once(launch, desktop):
    set_directory(desktop, 'dirnone', server=f'127.0.0.1:{free_port()}')
    app = launch(name='dirnone', fresh=False, network=neighbourhood(open_result=1222))
    assert app.items() == []
    pressed = time.monotonic()
    press_refresh(app, desktop)
    wait_for(lambda: app.mpr_log().count('close') + app.mpr_log().count(
        'open scope=5 type=0 usage=2 start=zero result=1222') == 2, what='the refresh')
    assert time.monotonic() - pressed < 3
