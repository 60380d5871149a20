"""A private LAN of network namespaces, made and removed by the test run.

A bridge namespace joins one namespace per simulated computer and one for the
program. Nothing in them has a route anywhere else, so a probe cannot leave.
Namespace names start with a prefix of this process's id."""
import contextlib
import datetime
import json
import os
import re
import shlex
import signal
import subprocess
import sys
import uuid
from pathlib import Path

from conftest import open_desktop, wait_for

HERE = Path(__file__).resolve().parent
SUBNET = '10.77.0'
CLIENT = f'{SUBNET}.2'
PROBE = f'{SUBNET}.3'   # the tests' own WS-Discovery client, wsd_probe.py


def ip(*args, check=True):
    return subprocess.run(['ip', *args], check=check, capture_output=True, text=True,
                          timeout=30).stdout


class Responder:
    def __init__(self, lan, name, address, config):
        self.name, self.address = name, address
        folder = lan.work / name
        folder.mkdir(parents=True, exist_ok=True)
        self.log_path = folder / 'log.jsonl'
        self.log_path.unlink(missing_ok=True)
        config_path = folder / 'config.json'
        config_path.write_text(json.dumps(config, ensure_ascii=False), encoding='utf-8')
        self.process = subprocess.Popen(
            ['ip', 'netns', 'exec', lan.ns(name), sys.executable, str(HERE / 'wsd_responder.py'),
             address, str(config_path), str(self.log_path)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def log(self):
        if not self.log_path.exists():
            return []
        return [json.loads(line) for line in self.log_path.read_text().splitlines() if line]

    def probes(self):
        return [e for e in self.log() if 'probe' in e]

    def gets(self):
        return [e for e in self.log() if 'get' in e]

    def resolves(self):
        return [e for e in self.log() if 'resolve' in e]

    def endpoint(self):
        return next(e['endpoint'] for e in self.log() if e.get('ready'))

    def ready(self):
        return any(e.get('ready') for e in self.log())

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)


class Publisher:
    """A host running a real WS-Discovery publisher of the field: Debian's wsdd
    (what Samba servers run) or wsdd2 (what many NAS boxes run).

    Each runs in its own network namespace, its own UTS namespace with a host
    name of its own and a mount namespace with a machine id of its own (wsdd
    takes its endpoint from the host name, wsdd2 from the machine id) and an
    empty smb.conf (wsdd2 reads the machine's through testparm)."""
    READY = {'wsdd': 'joined multicast group', 'wsdd2': 'wsdd-http-v4'}

    def __init__(self, lan, kind, host, address, name, workgroup=None, domain=None):
        self.kind, self.host, self.address, self.name = kind, host, address, name
        folder = lan.work / host
        folder.mkdir(parents=True, exist_ok=True)
        self.log_path = folder / 'log.txt'
        machine_id = uuid.uuid4().hex
        (folder / 'machine-id').write_text(machine_id + '\n')
        (folder / 'smb.conf').write_text('')
        hostname = f'{kind}-{host}'
        if kind == 'wsdd':
            self.endpoint = f'urn:uuid:{uuid.uuid5(uuid.NAMESPACE_DNS, hostname)}'
            command = ['wsdd', '-i', 'eth0', '-4', '-v', '-n', name,
                       *(['-d', domain] if domain else ['-w', workgroup or 'WORKGROUP'])]
        else:
            self.endpoint = f'urn:uuid:{uuid.UUID(machine_id)}'
            command = ['wsdd2', '-4', '-w', '-W', '-i', 'eth0', '-H', hostname, '-N', name,
                       '-G', workgroup or 'WORKGROUP']
        script = (f'hostname {hostname} && '
                  f'mount --bind {shlex.quote(str(folder / "machine-id"))} /etc/machine-id && '
                  f'{{ [ ! -e /etc/samba/smb.conf ] || '
                  f'mount --bind {shlex.quote(str(folder / "smb.conf"))} /etc/samba/smb.conf; }} && '
                  f'exec {shlex.join(command)}')
        with open(self.log_path, 'wb') as log:
            self.process = subprocess.Popen(
                ['ip', 'netns', 'exec', lan.ns(host), 'unshare', '--uts', '--mount',
                 'sh', '-c', script], stdout=log, stderr=subprocess.STDOUT)

    def log(self):
        return self.log_path.read_text(errors='replace') if self.log_path.exists() else ''

    def heard(self, source=CLIENT):
        """What wsdd logged of source: (wall-clock time, 'Probe' or 'Resolve',
        message id) for each message it did not drop as a repeat, and (time,
        'POST', HTTP status) for each request."""
        entries = []
        for line in self.log().splitlines():
            udp = re.search(r'\): ([\d.]+):\d+\(\w+\) - - "(\w+) (\S+) UDP"', line)
            http = re.search(r'\): ([\d.]+) - - "POST \S+ HTTP/[\d.]+" (\d+)', line)
            found = udp or http
            if found and found.group(1) == source:
                at = datetime.datetime.strptime(line[:23], '%Y-%m-%d %H:%M:%S,%f').timestamp()
                entries.append((at, found.group(2), found.group(3)) if udp else
                               (at, 'POST', int(found.group(2))))
        return entries

    def ready(self):
        if self.process.poll() is not None:
            raise AssertionError(f'{self.kind} {self.name} ended: {self.log()}')
        return self.READY[self.kind] in self.log()

    def terminate(self):
        """One TERM: a second one during wsdd's shutdown can hang it."""
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)

    def stop(self, timeout=6):
        self.terminate()
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)


class Lan:
    def __init__(self, work, tag='lan'):
        self.work = Path(work)
        self.prefix = f'pw{os.getpid()}{tag}'
        self.namespaces = []
        self.responders = []
        self.publishers = []
        self.hosts = 0

    def ns(self, name):
        return f'{self.prefix}-{name}'

    def _add_namespace(self, name):
        ip('netns', 'add', self.ns(name))
        self.namespaces.append(self.ns(name))
        ip('-n', self.ns(name), 'link', 'set', 'lo', 'up')

    def up(self):
        self._add_namespace('br')
        ip('-n', self.ns('br'), 'link', 'add', 'br0', 'type', 'bridge', 'mcast_snooping', '0')
        ip('-n', self.ns('br'), 'link', 'set', 'br0', 'up')
        self.plug('cli', CLIENT)
        return self

    def plug(self, name, address):
        """A namespace called name with one interface on the bridge."""
        self._add_namespace(name)
        port = f'p-{name}'
        ip('-n', self.ns('br'), 'link', 'add', port, 'type', 'veth', 'peer', 'name', 'eth0',
           'netns', self.ns(name))
        ip('-n', self.ns('br'), 'link', 'set', port, 'master', 'br0', 'up')
        ip('-n', self.ns(name), 'addr', 'add', f'{address}/24', 'dev', 'eth0')
        ip('-n', self.ns(name), 'link', 'set', 'eth0', 'up')

    def computer(self, config, name=None):
        """A simulated computer: its namespace, address and responder."""
        self.hosts += 1
        name = name or f'h{self.hosts}'
        address = f'{SUBNET}.{10 + self.hosts}'
        self.plug(name, address)
        r = Responder(self, name, address, config)
        self.responders.append(r)
        return r

    def publisher(self, kind, name, workgroup=None, domain=None):
        """A host running wsdd or wsdd2 (kind) that publishes name."""
        self.hosts += 1
        host = f'h{self.hosts}'
        address = f'{SUBNET}.{10 + self.hosts}'
        self.plug(host, address)
        p = Publisher(self, kind, host, address, name, workgroup, domain)
        self.publishers.append(p)
        return p

    def wait_ready(self):
        for r in self.responders:
            wait_for(r.ready, timeout=15, what=f'the responder {r.name}')
        for p in self.publishers:
            wait_for(p.ready, timeout=15, what=f'{p.kind} {p.name}')

    def remove_publishers(self):
        for p in self.publishers:
            p.terminate()
        for p in self.publishers:
            p.stop()
            ip('netns', 'del', self.ns(p.host), check=False)
            self.namespaces.remove(self.ns(p.host))
        self.publishers = []

    def probe(self, *args):
        """What wsd_probe.py, run from a namespace of the LAN, says: probe,
        resolve ENDPOINT, or get URL ENDPOINT CONTENT-TYPE."""
        if self.ns('probe') not in self.namespaces:
            self.plug('probe', PROBE)
        out = subprocess.run(['ip', 'netns', 'exec', self.ns('probe'), sys.executable,
                              str(HERE / 'wsd_probe.py'), PROBE, *map(str, args)],
                             check=True, capture_output=True, text=True, timeout=30).stdout
        return json.loads(out)

    def remove_computers(self):
        for r in self.responders:
            r.stop()
            ip('netns', 'del', self.ns(r.name), check=False)
            self.namespaces.remove(self.ns(r.name))
        self.responders = []

    def pids(self, name='cli'):
        return [int(p) for p in ip('netns', 'pids', self.ns(name)).split()]

    def close(self):
        for r in self.responders:
            r.stop()
        self.remove_publishers()
        for namespace in reversed(self.namespaces):
            for pid in ip('netns', 'pids', namespace, check=False).split():
                try:
                    os.kill(int(pid), 9)
                except OSError:
                    pass
            ip('netns', 'del', namespace, check=False)
        self.namespaces = []


def command_name(pid):
    try:
        return Path(f'/proc/{pid}/comm').read_text().strip()
    except OSError:
        return ''


def prefix_servers(prefix):
    """The pids of the wineservers of the Wine prefix, wherever they run."""
    st = os.stat(prefix)
    folder = f'server-{st.st_dev:x}-{st.st_ino:x}'   # in Wine's folder of the user's servers
    found = []
    for entry in Path('/proc').iterdir():
        if entry.name.isdigit() and command_name(entry.name).startswith('wineserver'):
            try:
                if Path(os.readlink(entry / 'cwd')).name == folder:
                    found.append(int(entry.name))
            except OSError:
                pass
    return found


def assert_closed(lan, name='cli'):
    """The namespace reaches the bridge and nothing else: no other link, no default route."""
    links = [line.split(':')[1].strip().split('@')[0]
             for line in ip('-n', lan.ns(name), '-o', 'link').splitlines()]
    assert sorted(links) == ['eth0', 'lo'], links
    routes = ip('-n', lan.ns(name), 'route', 'show').splitlines()
    assert routes and all(r.startswith(f'{SUBNET}.0/24 ') for r in routes), routes


def assert_server_inside(lan, desktop):
    """The prefix's wineserver lives, and only inside the program's namespace."""
    servers = prefix_servers(desktop.prefix)
    inside = set(lan.pids())
    assert servers, 'no wineserver for the prefix'
    assert all(pid in inside for pid in servers), 'a wineserver of the prefix runs outside'


@contextlib.contextmanager
def lan_desktop(work, tag='lan'):
    """The LAN, and a display and Wine prefix whose wineserver was started
    persistent inside the program's namespace before any other Wine command."""
    lan = Lan(work, tag).up()
    try:
        assert_closed(lan)

        def start_server(d):
            d.wrap = ['ip', 'netns', 'exec', lan.ns('cli')]
            subprocess.run([*d.wrap, 'wineserver', '-p'], env=d.env, check=True, timeout=30)
            wait_for(lambda: prefix_servers(d.prefix), what='the wineserver of the prefix')
            assert_server_inside(lan, d)
        with open_desktop(work, before_wine=start_server) as d:
            assert_server_inside(lan, d)
            yield lan, d
    finally:
        lan.close()
