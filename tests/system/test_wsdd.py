"""Workgroup computers found by WS-Discovery among real publishers that nobody
on the project wrote: hosts running Debian's wsdd (what Samba servers run so
that Windows' Network folder lists them) and wsdd2 (what many NAS boxes run),
each in namespaces of its own on the private LAN, beside the project's own
responders."""
import os
import shutil
import time

import pytest

from conftest import WORK, prepare, wait_for
from lan import assert_server_inside, lan_desktop

# Its LAN of publishers is made once for the module, on one worker.
pytestmark = pytest.mark.xdist_group('wsdd')

LAN_WORK = WORK / 'lan-wsdd'
LISTEN_S = 3.0
LATE_S = 0.5       # what reading the list through inspect.exe may add
PLAIN = 'application/soap+xml'


@pytest.fixture(scope='module')
def network():
    if os.geteuid() != 0:
        pytest.skip('network namespaces need root')
    shutil.rmtree(LAN_WORK, ignore_errors=True)
    with lan_desktop(LAN_WORK, tag='wsdd') as (lan, d):
        yield lan, d


@pytest.fixture
def office(network, request):
    """The LAN with no hosts yet, and a way to start the program on it."""
    lan, desktop = network
    started = []

    def start():
        here = LAN_WORK / 'runs' / request.node.name / f'copy{len(started)}'
        shutil.rmtree(here, ignore_errors=True)
        lan.wait_ready()
        app = prepare(desktop, here)
        desktop.reg('delete', r'HKCU\Software\pellwyn\Discovery', '/v', 'WSDiscovery', '/f')
        assert_server_inside(lan, desktop)
        started.append(app)
        app.start()
        return app

    yield lan, desktop, start
    desktop.screenshot('wsdd_' + request.node.name)
    for app in started:
        app.kill()
    wait_for(lambda: not desktop.inspect('window')['windows'], what='the windows to go')
    lan.remove_computers()
    lan.remove_publishers()


def the_field(lan):
    """Three wsdd hosts (one with a Cyrillic name, one in a domain) and two
    wsdd2 hosts; and the names the list shows for them, as they publish them."""
    return {
        'RECEPTION': lan.publisher('wsdd', 'reception', workgroup='office'),
        'БУХГАЛТЕРИЯ': lan.publisher('wsdd', 'бухгалтерия', workgroup='OFFICE'),
        'files': lan.publisher('wsdd', 'FILES', domain='corp.example'),
        'NAS1': lan.publisher('wsdd2', 'NAS1', workgroup='OFFICE'),
        'NAS2': lan.publisher('wsdd2', 'NAS2', workgroup='OFFICE'),
    }


def sort(names):
    return sorted(names, key=str.casefold)


def heard(host, since):
    return [e for e in host.heard() if e[0] >= since]


def first_probe(hosts, since):
    """When the first wsdd host heard a probe of the program (wall clock)."""
    def probed():
        times = [at for h in hosts if h.kind == 'wsdd' for at, kind, _ in heard(h, since)
                 if kind == 'Probe']
        return min(times) if times else None
    return wait_for(probed, timeout=LISTEN_S + 5, what='the probe')


def listed_in_time(app, hosts, wanted, since=0.0):
    """Waits for exactly the wanted names, each once, within the listening
    time after the probe; then checks that nothing more comes before it is over."""
    probed = first_probe(hosts, since)
    deadline = probed + LISTEN_S + LATE_S
    while True:
        items = app.items()
        if sort(items) == sort(wanted) or time.time() > deadline:
            break
        time.sleep(0.1)
    took = time.time() - probed
    assert sort(items) == sort(wanted), f'{took:.1f} s after the probe the list is {items}'
    time.sleep(max(0.0, probed + LISTEN_S + LATE_S - time.time()))
    assert sort(app.items()) == sort(wanted)


def test_the_real_publishers_answer_as_they_do_in_the_field(office):
    lan, _, _ = office
    hosts = the_field(lan)
    lan.wait_ready()

    probe = lan.probe('probe', 1.5)
    for answer in probe['answers']:
        assert answer['relates_to'] == probe['message_id']
        assert answer['action'].endswith('/discovery/ProbeMatches')
    matches = {m['endpoint']: (a['source'], m) for a in probe['answers'] for m in a['matches']}
    assert set(matches) == {h.endpoint for h in hosts.values()}
    xaddrs = {}
    for h in hosts.values():
        source, match = matches[h.endpoint]
        assert source == h.address and 'pub:Computer' in match['types']
        # wsdd leaves the addresses to a Resolve; wsdd2 gives them at once.
        assert bool(match['xaddrs']) == (h.kind == 'wsdd2'), h.name
        xaddrs[h.endpoint] = match['xaddrs']

    for h in hosts.values():
        if h.kind == 'wsdd':
            resolve = lan.probe('resolve', h.endpoint, 1.0)
            mine = [m for a in resolve['answers'] if a['source'] == h.address
                    and a['relates_to'] == resolve['message_id']
                    and a['action'].endswith('/discovery/ResolveMatches') for m in a['matches']]
            assert mine and all(m['endpoint'] == h.endpoint for m in mine), h.name
            xaddrs[h.endpoint] = mine[0]['xaddrs']
            assert xaddrs[h.endpoint] == [f'http://{h.address}:5357/{h.endpoint[9:]}']

    # What each one publishes as its name; wsdd2 answers only the plain Content-Type.
    for name, h in hosts.items():
        url = xaddrs[h.endpoint][0]
        plain = lan.probe('get', url, h.endpoint, PLAIN)
        assert plain['status'] == 200
        assert plain['computer'].partition('/')[0] == name
        with_charset = lan.probe('get', url, h.endpoint, PLAIN + '; charset=utf-8')
        assert with_charset['status'] == (400 if h.kind == 'wsdd2' else 200), name


def test_real_publishers_are_listed_once_each_beside_our_own_responders(office):
    lan, _, start = office
    hosts = the_field(lan)
    good = {
        'ACCOUNTS': lan.computer({'computer': 'ACCOUNTS/Domain:CORP.EXAMPLE'}),
        'WORKSTATION': lan.computer({'computer': 'WORKSTATION\\Workgroup:OFFICE'}),
    }
    decoy = lan.computer({'computer': 'DECOY\\NotJoined', 'udp': 'silent'})
    bad = {
        'printer': lan.computer({'computer': None}),
        'wrong': lan.computer({'computer': 'WRONG\\NotJoined', 'udp': 'wrong-relates'}),
        'elsewhere': lan.computer({'computer': 'ELSEWHERE\\NotJoined',
                                   'xaddr_host': decoy.address}),
    }
    app = start()
    listed_in_time(app, hosts.values(), [*hosts, *good])

    wsdd = [h for h in hosts.values() if h.kind == 'wsdd']
    for h in wsdd:
        # Each wsdd endpoint is resolved once, and every Resolve reaches every host.
        wait_for(lambda: len([e for e in h.heard() if e[1] == 'Resolve']) == len(wsdd),
                 what=f'every Resolve at {h.name}')
        wait_for(lambda: [e[2] for e in h.heard() if e[1] == 'POST'] == [200],
                 what=f'the request to {h.name}')
    for name, r in good.items():
        wait_for(lambda: len(r.gets()) == 1, what=f'the request to {name}')
    for name, r in bad.items():
        assert not r.gets(), name
    assert decoy.probes() and not decoy.gets()


def test_a_refresh_lists_the_real_publishers_again_once_each(office):
    lan, _, start = office
    hosts = the_field(lan)
    ours = lan.computer({'computer': 'WORKSTATION\\Workgroup:OFFICE'})
    app = start()
    wanted = [*hosts, 'WORKSTATION']
    listed_in_time(app, hosts.values(), wanted)

    pressed = time.time()
    app.click_control(text='Обновить сеть')
    listed_in_time(app, hosts.values(), wanted, since=pressed)
    wsdd = [h for h in hosts.values() if h.kind == 'wsdd']
    for h in wsdd:
        wait_for(lambda: len([e for e in heard(h, pressed) if e[1] == 'Resolve']) == len(wsdd),
                 what=f'every Resolve of the refresh at {h.name}')
        wait_for(lambda: [e[2] for e in heard(h, pressed) if e[1] == 'POST'] == [200],
                 what=f'the refresh\'s request to {h.name}')
    wait_for(lambda: len(ours.gets()) == 2, what='the two requests to WORKSTATION')
