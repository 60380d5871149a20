"""Windows' own DLLs come from the system folder only. A DLL put in the
program's folder under one of their names, as anyone who can write to a
Downloads folder could, is never loaded.

Each case plants a DLL (doubles/planted.cpp, which only records that it was
loaded and from where) beside the exe under the name of every DLL its route
loads, lets Wine take a DLL file it finds before its own (Windows has no other
kind), and runs the route: it must work with the system's DLLs, and nothing
planted may load."""
import json
import os
import shutil

import pytest

from conftest import (BUILD, WORK, neighbourhood, prepare, sent_messages, session_calls,
                      wait_for)
from lan import assert_server_inside, lan_desktop
from slapd import Slapd, ldif
from test_network import item_centre

PLANTED = BUILD / 'tests' / 'system' / 'planted.dll'
PROBE = BUILD / 'tests' / 'system' / 'dll_probe.exe'
SYSTEM32 = 'C:\\windows\\system32\\'
SEARCH_SYSTEM32, ALTERED_SEARCH_PATH = 0x800, 0x8


def plant(folder, names):
    for name in names:
        shutil.copy(PLANTED, folder / f'{name}.dll')


def planted_loads(folder):
    path = folder / 'planted-log.txt'
    return path.read_text(encoding='utf-8').splitlines() if path.exists() else []


def native_first(desktop, monkeypatch, names):
    monkeypatch.setitem(desktop.env, 'WINEDLLOVERRIDES',
                        desktop.env['WINEDLLOVERRIDES'] + ';' + ','.join(names) + '=n,b')


@pytest.fixture
def planted_run(desktop, request, monkeypatch):
    """Prepares a copy with planted DLLs, starts it, and ends it with the test."""
    started = []
    folder = WORK / 'runs' / request.node.name.replace('/', '_')
    shutil.rmtree(folder, ignore_errors=True)

    def start(names, desktop=desktop, before=None, **copy):
        native_first(desktop, monkeypatch, names)
        app = prepare(desktop, folder / f'copy{len(started)}', **copy)
        plant(app.folder, names)
        if before:
            before(desktop)
        started.append(app)
        return app.start()

    yield start
    for app in started:
        app.desktop.screenshot('system_dlls_' + request.node.name.replace('/', '_'))
        app.kill()
        wait_for(lambda: not app.desktop.inspect('window')['windows'], what='the windows to go')


def send_through_the_sessions(desktop, start):
    """netapi32 for the messenger, which refuses; wtsapi32 for the sessions."""
    app = start(['netapi32', 'wtsapi32'], network=neighbourhood([(None, r'\\КАССА', None, None)]),
                answers={'КАССА': 2273}, sessions={'КАССА': [(1, 0)]})
    wait_for(lambda: app.items() == ['КАССА'], what='the list')
    desktop.click(*item_centre(app, 0))
    wait_for(lambda: app.list_items()[0]['ticked'], what='the tick')
    app.click_control(cls='Edit')
    desktop.type('hello')
    wait_for(lambda: app.control(cls='Edit')['text'] == 'hello', what='the typed message')
    app.click_control(text='Отправить')
    wait_for(lambda: app.control(text='отправлено')['visible'] or planted_loads(app.folder),
             what='the send')
    assert planted_loads(app.folder) == []
    assert [c['to'] for c in sent_messages(app)] == ['КАССА']
    assert [(c['server'], c['session']) for c in session_calls(app)
            if c['call'] == 'WTSSendMessageW' and c['result'] == 1] == [('КАССА', 1)]


def read_the_directory(desktop, start):
    """wldap32 and ws2_32 for a directory on the loopback."""
    names = ['RECEPTION', 'СКЛАД']
    folder = WORK / 'slapd' / 'system-dlls'
    shutil.rmtree(folder, ignore_errors=True)
    with Slapd(folder).write(ldif(names)).start() as server:
        desktop.reg('delete', r'HKCU\Software\plantdir', '/f')
        desktop.reg('add', r'HKCU\Software\plantdir\Directory', '/v', 'Server', '/t', 'REG_SZ',
                    '/d', f'127.0.0.1:{server.port}', '/f', check=True)
        app = start(['wldap32', 'ws2_32'], name='plantdir', fresh=False,
                    network=neighbourhood(open_result=1222))
        wait_for(lambda: app.items() or planted_loads(app.folder), what='the directory')
        assert planted_loads(app.folder) == []
        assert app.items() == names


@pytest.mark.parametrize('route', [send_through_the_sessions, read_the_directory],
                         ids=lambda route: route.__name__)
def test_a_dll_planted_beside_the_exe_is_not_loaded(desktop, planted_run, route):
    route(desktop, planted_run)


@pytest.fixture(scope='module')
def workgroup():
    if os.geteuid() != 0:
        pytest.skip('network namespaces need root')
    work = WORK / 'lan-system-dlls'
    shutil.rmtree(work, ignore_errors=True)
    with lan_desktop(work) as (lan, d):
        yield lan, d


def test_a_dll_planted_beside_the_exe_is_not_loaded_by_discovery(workgroup, planted_run):
    """ws2_32 and iphlpapi for the probe, winhttp and xmllite for the name."""
    lan, desktop = workgroup
    lan.computer({'computer': 'RECEPTION\\Workgroup:WORKGROUP'})
    lan.wait_ready()

    def allow_discovery(d):
        d.reg('delete', r'HKCU\Software\pellwyn\Discovery', '/v', 'WSDiscovery', '/f')
        assert_server_inside(lan, d)
    try:
        app = planted_run(['ws2_32', 'iphlpapi', 'winhttp', 'xmllite'], desktop=desktop,
                          before=allow_discovery)
        wait_for(lambda: app.items() or planted_loads(app.folder), timeout=8,
                 what='the discovered name')
        assert planted_loads(app.folder) == []
        assert app.items() == ['RECEPTION']
    finally:
        lan.remove_computers()


@pytest.mark.parametrize('old', [False, True], ids=['current', 'without-the-search-flags'])
@pytest.mark.parametrize('dll, loaded', [('wtsapi32.dll', SYSTEM32 + 'wtsapi32.dll'),
                                         ('pellwyn-planted.dll', None)],
                         ids=['in-the-system-folder', 'only-beside-the-exe'])
def test_the_loader_takes_windows_dlls_from_the_system_folder_only(desktop, monkeypatch, request,
                                                                   dll, loaded, old):
    """The loader alone, as on a current system and as on Windows 7 without its
    loader update, which refuses the search flags: there it takes the DLL by its
    whole path in the system folder, never by the search that starts beside the exe."""
    folder = WORK / 'runs' / request.node.name.replace('/', '_')
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    shutil.copy(PROBE, folder / PROBE.name)
    plant(folder, [dll[:-4]])
    native_first(desktop, monkeypatch, [dll[:-4]])
    answer = json.loads(desktop.wine(folder / PROBE.name, *(['--old'] if old else []), dll))
    assert planted_loads(folder) == []
    assert (answer['loaded'] or '').lower() == (loaded or '').lower()
    if old:
        assert answer['calls'] == [[dll, SEARCH_SYSTEM32], [SYSTEM32 + dll, ALTERED_SEARCH_PATH]]
