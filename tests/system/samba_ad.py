"""A real Active Directory for the tests: Samba's AD domain controller with a
throwaway domain of its own.

Provisioning takes most of a minute, so it is done once and kept as two tars
in the user's cache folder (~/.cache/pellwyn/samba-ad/, so fresh clones share
it), keyed by samba_ad_provision.py (what the domain holds) and Samba's
version; the first worker of a run that needs it makes it while the others
wait: the domain as provisioned (anonymous reads refused) and
the same domain opened to anonymous reads. Each run restores a copy into its
own folder and starts it inside the test run's network namespace, on a
loopback address of its own, in a mount namespace with its own /etc/hosts and
/etc/resolv.conf (Samba resolves its own names through them; its DNS server
forwards nothing). Stopped by its PID, and its children after it.
"""
import base64
import contextlib
import fcntl
import hashlib
import os
import shlex
import signal
import subprocess
import time
from pathlib import Path

from samba_ad_provision import BASE, DC_NAME, PROVISION_ADDRESS, REALM

HERE = Path(__file__).resolve()
ROOT = HERE.parents[2]
CACHE = Path(os.environ.get('XDG_CACHE_HOME') or Path.home() / '.cache') / 'pellwyn' / 'samba-ad'
PYTHON = '/usr/bin/python3'   # the interpreter python3-samba belongs to
PROVISION = HERE.parent / 'samba_ad_provision.py'

ENABLED_FILTER = '(!(userAccountControl:1.2.840.113556.1.4.803:=2))'


def hosts_text(address):
    return f'127.0.0.1 localhost\n{address} {DC_NAME.lower()}.{REALM.lower()} {DC_NAME.lower()}\n'


def resolv_text(address):
    return f'nameserver {address}\nsearch {REALM.lower()}\n'


def in_own_names(folder, address, command):
    """command inside a new mount namespace whose /etc/hosts and /etc/resolv.conf
    are folder's, naming the domain controller at address."""
    folder = Path(folder)
    (folder / 'hosts').write_text(hosts_text(address))
    (folder / 'resolv.conf').write_text(resolv_text(address))
    script = (f'mount --bind {shlex.quote(str(folder / "hosts"))} /etc/hosts && '
              f'mount --bind {shlex.quote(str(folder / "resolv.conf"))} /etc/resolv.conf && '
              f'exec {shlex.join(command)}')
    return ['unshare', '--mount', 'sh', '-c', script]


def ip(*args, check=True):
    return subprocess.run(['ip', *args], check=check, capture_output=True, text=True,
                          timeout=30).stdout


def why_not_isolated():
    """Why a domain controller must not start here, or None: only as root, and
    only in a network namespace that has nothing but the loopback."""
    if os.geteuid() != 0:
        return 'a domain controller needs root'
    links = [line.split(':')[1].strip() for line in ip('-o', 'link').splitlines()]
    if links != ['lo']:
        return f'run inside a loopback-only network namespace (unshare --net), not beside {links}'
    return None


def add_loopback_address(address):
    if f' {address}/' not in ip('-o', 'addr', 'show', 'dev', 'lo'):
        ip('addr', 'add', f'{address}/8', 'dev', 'lo')


def remove_loopback_address(address):
    ip('addr', 'del', f'{address}/8', 'dev', 'lo', check=False)


class Cache:
    """The two tars of the provisioned domain, made when missing."""

    def __init__(self, folder=CACHE):
        self.folder = Path(folder)
        version = subprocess.run(['samba', '-V'], capture_output=True, text=True).stdout
        self.key = hashlib.sha256(PROVISION.read_bytes() + version.encode()).hexdigest()[:16]

    def tar(self, variant):
        return self.folder / f'{self.key}-{variant}.tar'

    def ready(self):
        return all(self.tar(v).exists() for v in ('refused', 'open'))

    @contextlib.contextmanager
    def held(self):
        """The cache to this process alone, while it looks and perhaps makes."""
        self.folder.mkdir(parents=True, exist_ok=True)
        with open(self.folder / 'lock', 'w') as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            yield self

    def make(self, work):
        """Provisions the domain in work and keeps both variants; about a minute."""
        work = Path(work)
        subprocess.run(['rm', '-rf', str(work)], check=True)
        work.mkdir(parents=True)
        add_loopback_address(PROVISION_ADDRESS)
        with open(work / 'provision.log', 'wb') as log:
            result = subprocess.run(
                in_own_names(work, PROVISION_ADDRESS, [PYTHON, str(PROVISION), str(work)]),
                stdout=log, stderr=subprocess.STDOUT, timeout=600)
        if result.returncode != 0:
            raise RuntimeError(f'provisioning failed: {work / "provision.log"}')
        self.folder.mkdir(parents=True, exist_ok=True)
        for old in self.folder.glob('*.tar'):
            old.unlink()
        for variant in ('refused', 'open'):
            temporary = self.tar(variant).with_suffix('.part')
            subprocess.run(['tar', '--xattrs', '--xattrs-include=*', '-cf', str(temporary),
                            '-C', str(work / variant), '.'], check=True)
            temporary.rename(self.tar(variant))
        subprocess.run(['rm', '-rf', str(work)], check=True)

    def restore(self, variant, folder):
        folder = Path(folder)
        subprocess.run(['rm', '-rf', str(folder)], check=True)
        folder.mkdir(parents=True)
        subprocess.run(['tar', '--xattrs', '--xattrs-include=*', '-xf', str(self.tar(variant)),
                        '-C', str(folder)], check=True)
        return folder


class DomainController:
    """One domain controller restored from the cache: start(), stop()."""

    def __init__(self, folder, variant, address, cache=None):
        self.folder = Path(folder)
        self.variant = variant
        self.address = address
        self.cache = cache or Cache()
        self.process = None
        self.family = []
        self.url = f'ldap://{address}'

    def prepare(self):
        with self.cache.held():
            if not self.cache.ready():
                self.cache.make(self.folder.parent / 'provision')
        self.cache.restore(self.variant, self.folder)
        conf = self.folder / 'etc' / 'smb.conf'
        provisioned_at = (self.folder / 'provisioned-at').read_text().strip()
        text = conf.read_text().replace(provisioned_at, str(self.folder))
        lines = [line for line in text.splitlines()
                 if not line.strip().startswith(('interfaces', 'bind interfaces only'))]
        at = lines.index('[global]') + 1
        # Everything the server writes stays in its folder; it answers on its own address only.
        f = self.folder
        lines[at:at] = [f'\t{option}' for option in (
            f'interfaces = {self.address}', 'bind interfaces only = yes',
            f'pid directory = {f / "run"}', f'ncalrpc dir = {f / "run" / "ncalrpc"}',
            f'winbindd socket directory = {f / "run" / "winbindd"}',
            f'ntp signd socket directory = {f / "run" / "ntp_signd"}',
            f'log file = {f / "log" / "samba.log"}', 'tls enabled = no',
            'dns update command = /bin/true', 'spn update command = /bin/true',
            'gpo update command = /bin/true',
            'load printers = no', 'printing = bsd', 'printcap name = /dev/null',
            'disable spoolss = yes')]
        conf.write_text('\n'.join(lines) + '\n')
        for sub in ('run', 'log', 'cache'):
            (f / sub).mkdir(exist_ok=True)
        return self

    def start(self, timeout=60):
        self.prepare()
        add_loopback_address(self.address)
        conf = self.folder / 'etc' / 'smb.conf'
        with open(self.folder / 'samba.out', 'wb') as out:
            self.process = subprocess.Popen(
                in_own_names(self.folder, self.address,
                             ['samba', '-s', str(conf), '--foreground', '--no-process-group']),
                stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while self.ldapsearch('', 'base', '(objectClass=*)', 'defaultNamingContext').returncode:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                remove_loopback_address(self.address)
                raise RuntimeError(f'samba did not start: {self.folder / "samba.out"}')
            time.sleep(0.1)
        return self

    def ldapsearch(self, base, scope, ldap_filter, *attributes, paged=False):
        """An anonymous search of the server, as a client on the loopback makes it."""
        return subprocess.run(['ldapsearch', '-x', '-LLL', '-o', 'ldif-wrap=no',
                               '-H', self.url, '-b', base, '-s', scope,
                               *(['-E', 'pr=1000/noprompt'] if paged else []),
                               ldap_filter, *attributes],
                              capture_output=True, text=True, timeout=60)

    def names(self, ldap_filter):
        """The name of every entry the filter matches below the domain, read anonymously."""
        result = self.ldapsearch(BASE, 'sub', ldap_filter, 'name', paged=True)
        if result.returncode != 0:
            raise RuntimeError(result.stdout + result.stderr)
        return [decode_value(line) for line in result.stdout.splitlines()
                if line.startswith('name:')]

    def stop(self):
        if self.process is None:
            return
        self.family = descendants(self.process.pid)
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=10)
        # The server's children (smbd, winbindd and the task processes) end after it.
        deadline = time.monotonic() + 10
        while any(alive(p) for p in self.family) and time.monotonic() < deadline:
            time.sleep(0.05)
        for p in self.family:
            if alive(p):
                try:
                    os.kill(p[0], signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.process = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        remove_loopback_address(self.address)


def decode_value(line):
    attribute, _, rest = line.partition(':')
    if rest.startswith(':'):
        return base64.b64decode(rest[1:].strip()).decode('utf-8')
    return rest.strip()


def process_start(pid):
    """The start time of a living process, which a later process with the same id
    does not share; None once it has ended."""
    try:
        fields = Path(f'/proc/{pid}/stat').read_text().rsplit(')', 1)[1].split()
    except (OSError, IndexError):
        return None
    return None if fields[0] in ('Z', 'X') else fields[19]


def alive(process):
    pid, started = process
    return process_start(pid) == started


def descendants(pid):
    """(pid, start time) of every process below pid."""
    children = {}
    for entry in Path('/proc').iterdir():
        if entry.name.isdigit():
            try:
                parent = int((entry / 'stat').read_text().rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry.name))
    found, todo = [], list(children.get(pid, []))
    while todo:
        child = todo.pop()
        started = process_start(child)
        if started:
            found.append((child, started))
        todo += children.get(child, [])
    return found
