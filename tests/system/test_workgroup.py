"""Computers of a workgroup found by WS-Discovery, on a private LAN of network
namespaces the test makes: one namespace per simulated computer, each with a
responder playing its publication service, and one for the program, whose
wineserver runs inside it (Wine's sockets are the wineserver's)."""
import os
import shutil
import time

import pytest

from conftest import WORK, neighbourhood, prepare, sent_messages, wait_for, wait_for_count
from lan import CLIENT, assert_server_inside, lan_desktop
from test_accessibility import Reader
from test_directory import NOT_FOUND, SEARCHING, empty_text, shows_grey_text
from test_network import item_centre

# Its LAN of responders is made once for the module, on one worker.
pytestmark = pytest.mark.xdist_group('workgroup')

LAN_WORK = WORK / 'lan'
LISTEN_S = 3.0


@pytest.fixture(scope='module')
def workgroup():
    if os.geteuid() != 0:
        pytest.skip('network namespaces need root')
    shutil.rmtree(LAN_WORK, ignore_errors=True)
    with lan_desktop(LAN_WORK) as (lan, d):
        yield lan, d


@pytest.fixture
def office(workgroup, request):
    """The LAN with no computers yet, and a way to start the program on it."""
    lan, desktop = workgroup
    started = []

    def start(discovery=True, network=None, answers=None):
        here = LAN_WORK / 'runs' / request.node.name / f'copy{len(started)}'
        shutil.rmtree(here, ignore_errors=True)
        lan.wait_ready()
        app = prepare(desktop, here, network=network, answers=answers)
        if discovery:
            desktop.reg('delete', r'HKCU\Software\pellwyn\Discovery', '/v', 'WSDiscovery', '/f')
        assert_server_inside(lan, desktop)
        started.append(app)
        app.start()
        return app

    yield lan, desktop, start
    desktop.screenshot('workgroup_' + request.node.name)
    for app in started:
        app.kill()
    wait_for(lambda: not desktop.inspect('window')['windows'], what='the windows to go')
    lan.remove_computers()


def ping(desktop, app):
    answer = desktop.inspect('ping', app.hwnd)
    assert answer['answered']
    return answer['ms']


def items_while_answering(desktop, app, until, timeout):
    """Polls the list until until(items) holds; the window answers each ping fast."""
    slowest = 0
    deadline = time.monotonic() + timeout
    while True:
        slowest = max(slowest, ping(desktop, app))
        items = app.items()
        if until(items):
            return items, slowest
        assert time.monotonic() < deadline, f'the list stayed {items}'
        time.sleep(0.1)


def test_workgroup_and_domain_computers_appear_and_nothing_else(office):
    lan, desktop, start = office
    good = {
        'ACCOUNTS': lan.computer({'computer': 'ACCOUNTS/Domain:CORP.EXAMPLE'}),
        'RECEPTION': lan.computer({'computer': 'RECEPTION\\Workgroup:WORKGROUP'}),
        'БУХГАЛТЕРИЯ': lan.computer({'computer': 'БУХГАЛТЕРИЯ\\NotJoined'}),
    }
    decoy = lan.computer({'computer': 'DECOY\\NotJoined', 'udp': 'silent'})
    bad = {
        'printer': lan.computer({'computer': None}),
        'junk': lan.computer({'computer': 'JUNK\\NotJoined', 'udp': 'junk'}),
        'big': lan.computer({'computer': 'BIG\\NotJoined', 'udp': 'big'}),
        'wrong': lan.computer({'computer': 'WRONG\\NotJoined', 'udp': 'wrong-relates'}),
        'elsewhere': lan.computer({'computer': 'ELSEWHERE\\NotJoined',
                                   'xaddr_host': decoy.address}),
    }
    redirect = lan.computer({'computer': 'REDIRECT\\NotJoined', 'http': 'redirect',
                             'redirect_to': f'http://{decoy.address}:5357/x'})
    app = start()
    wanted = sorted(good, key=str.casefold)
    items, slowest = items_while_answering(
        desktop, app, lambda items: len(items) >= 3, timeout=LISTEN_S + 3)
    assert sorted(items, key=str.casefold) == wanted
    assert slowest < 500
    # The listening window ends with nothing more.
    time.sleep(LISTEN_S - 1)
    assert sorted(app.items(), key=str.casefold) == wanted

    for r in [*good.values(), *bad.values(), redirect]:
        probes = wait_for_count(r.probes, 2, what=f'the two probes at {r.name}')
        assert all(p['probe'][0] == CLIENT and p['types'] == ['wsdp:Device'] for p in probes)
    for r in good.values():
        gets = wait_for_count(r.gets, 1, what=f'the request to {r.name}')
        assert gets[0]['content_type'] == 'application/soap+xml'   # no parameters: wsdd2 refuses them
        assert gets[0]['action'] == 'http://schemas.xmlsoap.org/ws/2004/09/transfer/Get'
        endpoint = next(e['endpoint'] for e in r.log() if e.get('ready'))
        assert gets[0]['to'] == endpoint
    for name, r in bad.items():
        assert not r.gets(), name
    wait_for(lambda: len(redirect.gets()) == 1, what='the request to REDIRECT')
    # The decoy heard the probes, but no one made the program ask it anything.
    wait_for(decoy.probes, what='the probes at the decoy')
    assert not decoy.gets()


def test_stalled_and_huge_answers_cost_at_most_their_bounds(office):
    lan, desktop, start = office
    lan.computer({'computer': 'FAST\\Workgroup:WG'})
    slow = lan.computer({'computer': 'SLOW\\Workgroup:WG', 'http': 'stall'})
    huge = lan.computer({'computer': 'HUGE\\Workgroup:WG', 'http': 'huge'})
    app = start()
    began = time.monotonic()
    items, slowest = items_while_answering(desktop, app, lambda items: 'FAST' in items,
                                           timeout=LISTEN_S + 3)
    assert time.monotonic() - began < 2.5
    closed = wait_for(lambda: [e for e in slow.log() if 'closed' in e], timeout=6,
                      what='the stalled request to end')
    assert closed[0]['closed'] <= 2.0 + 1.0
    ended = wait_for(lambda: [e for e in huge.log() if 'huge_sent' in e], timeout=6,
                     what='the huge answer to be dropped')
    assert ended[0]['huge_sent'] < 8 * 1024 * 1024
    assert ended[0]['closed'] < 3.0
    assert slowest < 500
    assert app.items() == ['FAST']


def test_a_browse_list_with_computers_means_no_probe(office):
    lan, desktop, start = office
    listener = lan.computer({'computer': 'QUIET\\Workgroup:WG'})
    app = start(network=neighbourhood([(None, r'\\ALPHA', None, None)]))
    wait_for(lambda: app.items() == ['ALPHA'], what='the browse list')
    with pytest.raises(AssertionError):
        wait_for(listener.probes, timeout=2.0, what='a probe')
    assert app.items() == ['ALPHA']


def test_the_setting_at_zero_means_no_probe(office):
    lan, desktop, start = office
    listener = lan.computer({'computer': 'QUIET\\Workgroup:WG'})
    app = start(discovery=False)
    with pytest.raises(AssertionError):
        wait_for(listener.probes, timeout=2.0, what='a probe')
    assert app.items() == []


@pytest.mark.parametrize('kind, data', [
    pytest.param('REG_SZ', '0', id='text-zero'),
    pytest.param('REG_QWORD', '0', id='qword-zero'),
    pytest.param('REG_BINARY', '01', id='not-a-number'),
])
def test_a_policy_against_probes_counts_whatever_its_type(office, kind, data):
    lan, desktop, start = office
    key = r'HKLM\Software\Policies\pellwyn\Discovery'
    desktop.reg('add', key, '/v', 'WSDiscovery', '/t', kind, '/d', data, '/f', check=True)
    try:
        listener = lan.computer({'computer': 'QUIET\\Workgroup:WG'})
        app = start()
        with pytest.raises(AssertionError):
            wait_for(listener.probes, timeout=2.0, what='a probe')
        assert app.items() == []
    finally:
        desktop.reg('delete', key, '/f')


def test_refresh_probes_afresh_and_finds_a_new_computer(office):
    lan, desktop, start = office
    first = lan.computer({'computer': 'FIRST\\Workgroup:WG'})
    app = start()
    wait_for(lambda: app.items() == ['FIRST'], timeout=LISTEN_S + 2, what='FIRST')
    lan.computer({'computer': 'SECOND\\Workgroup:WG'})
    lan.wait_ready()
    app.click_control(text='Обновить сеть')
    wait_for(lambda: app.items() == ['FIRST', 'SECOND'], timeout=LISTEN_S + 2, what='both')
    # Both names may come before the refresh's repeated probe is sent.
    wait_for(lambda: len(first.probes()) == 4, timeout=LISTEN_S, what='the refresh\'s two probes')


def test_a_tick_survives_later_names_and_sending_reaches_a_found_computer(office):
    lan, desktop, start = office
    lan.computer({'computer': 'MIDDLE\\Workgroup:WG'})
    lan.computer({'computer': 'ALPHA\\Workgroup:WG', 'udp_delay': 1.8})
    lan.computer({'computer': 'ZULU\\Workgroup:WG', 'udp_delay': 1.8})
    app = start(answers={})
    wait_for(lambda: app.items() == ['MIDDLE'], timeout=LISTEN_S, what='the first name')
    desktop.click(*item_centre(app, 0))
    # The later names may come before the tick is seen, and stand before it.
    wait_for(lambda: [i['text'] for i in app.list_items() if i['ticked']] == ['MIDDLE'],
             what='the tick')
    app.click_control(cls='Edit')
    desktop.type('hello')
    wait_for(lambda: app.items() == ['ALPHA', 'MIDDLE', 'ZULU'], timeout=LISTEN_S,
             what='the later names')
    assert [i['ticked'] for i in app.list_items()] == [False, True, False]
    assert app.control(cls='Edit')['text'] == 'hello'
    app.click_control(text='Отправить')
    wait_for(lambda: sent_messages(app), what='the send')
    assert [c['to'] for c in sent_messages(app)] == ['MIDDLE']


RESOLVE = 'http://schemas.xmlsoap.org/ws/2005/04/discovery/Resolve'
EVENT_OBJECT_DESCRIPTIONCHANGE = 0x800D


def test_publishers_that_give_their_xaddrs_only_when_resolved_are_listed_once(office):
    lan, desktop, start = office
    wsdd = {
        'FILES': lan.computer({'computer': 'FILES/Workgroup:WORKGROUP', 'style': 'wsdd'}),
        'СКЛАД': lan.computer({'computer': 'СКЛАД/Workgroup:WORKGROUP', 'style': 'wsdd'}),
        'nas': lan.computer({'computer': 'nas/Domain:corp.example', 'style': 'wsdd'}),
    }
    windows = lan.computer({'computer': 'RECEPTION\\Workgroup:WORKGROUP'})
    mute = lan.computer({'computer': 'MUTE/Workgroup:WG', 'style': 'wsdd', 'resolve': 'silent'})
    # It answers every Resolve with its own endpoint, and no probe.
    greedy = lan.computer({'computer': 'GREEDY\\Workgroup:WG', 'udp': 'silent',
                           'resolve': 'greedy'})
    app = start()
    wanted = sorted([*wsdd, 'RECEPTION'], key=str.casefold)
    began = time.monotonic()
    items, slowest = items_while_answering(
        desktop, app, lambda items: len(items) >= len(wanted), timeout=LISTEN_S + 3)
    assert time.monotonic() - began < LISTEN_S
    assert sorted(items, key=str.casefold) == wanted
    assert slowest < 300
    wait_for(lambda: empty_text(desktop, app) is None, what='no more searching')
    time.sleep(0.5)
    assert sorted(app.items(), key=str.casefold) == wanted

    for r in [*wsdd.values(), mute]:
        # Each answered both probes twice; its endpoint was resolved once.
        mine = wait_for_count(lambda: [e for e in r.resolves() if e['endpoint'] == r.endpoint()],
                              1, what=f'the Resolve of {r.name}')
        assert mine[0]['resolve'][0] == CLIENT
        assert mine[0]['to'] == 'urn:schemas-xmlsoap-org:ws:2005:04:discovery'
        assert mine[0]['message_id'].startswith('urn:uuid:')
    for r in wsdd.values():
        gets = wait_for_count(r.gets, 1, what=f'the request to {r.name}')
        assert gets[0]['to'] == r.endpoint()
    # Resolves go to the group: every host heard all four, and no other.
    wait_for(lambda: len(greedy.resolves()) == 4, what='four Resolves at GREEDY')
    assert {e['endpoint'] for e in greedy.resolves()} == {r.endpoint() for r in [*wsdd.values(), mute]}
    assert not windows.resolves() or all(e['endpoint'] != windows.endpoint()
                                          for e in windows.resolves())
    wait_for(lambda: len(windows.gets()) == 1, what='the request to RECEPTION')
    assert not mute.gets() and not greedy.gets()


def test_a_host_claiming_many_endpoints_gives_one_name_and_the_window_keeps_answering(office):
    lan, desktop, start = office
    flood = lan.computer({'computer': 'FLOOD\\Workgroup:WG', 'udp': 'flood', 'endpoints': 2000})
    lan.computer({'computer': 'ACCOUNTS/Domain:CORP.EXAMPLE'})
    app = start()
    slowest = 0
    deadline = time.monotonic() + LISTEN_S + 2
    while time.monotonic() < deadline:
        slowest = max(slowest, ping(desktop, app))
        time.sleep(0.05)
    assert slowest < 300
    items = app.items()
    assert 'ACCOUNTS' in items
    flooded = [i for i in items if i.startswith('FLOOD-')]
    assert len(flooded) <= 1, f'{len(flooded)} names from one host'
    assert len(flood.gets()) <= 1
    wait_for(lambda: len(flood.probes()) == 2, what='the two probes at FLOOD')


def test_silence_on_the_lan_says_so(office):
    lan, desktop, start = office
    printer = lan.computer({'computer': None})
    app = start()
    reader = Reader(desktop, app)
    try:
        # Still listening: it says so.
        assert empty_text(desktop, app) == SEARCHING
        assert wait_for(lambda: empty_text(desktop, app) == NOT_FOUND + 'в сети нет ответа',
                        timeout=LISTEN_S + 2, what='the end of listening')
        assert app.items() == []
        assert printer.probes()
        desktop.screenshot('workgroup_silence')
        assert shows_grey_text(desktop, app)
        lst = app.control(cls='ListBox')['hwnd']
        heard = wait_for(lambda: reader.heard(EVENT_OBJECT_DESCRIPTIONCHANGE, lst),
                         what='the change told to readers')
        assert heard[-1]['description'] == NOT_FOUND + 'в сети нет ответа'
    finally:
        reader.stop()
