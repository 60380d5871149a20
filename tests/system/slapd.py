"""A directory server of our own for the tests: OpenLDAP's slapd on
127.0.0.1 at a high port, with its own configuration, database and a small
schema with Active Directory's computer class and the service accounts that
inherit it. Stopped by its PID.

    python3 slapd.py FOLDER NAME...   starts one with these computers (a name
                                      after "!" is a disabled account) at a
                                      free port, and prints "PID PORT"
"""
import base64
import os
import random
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

SUFFIX = 'dc=pellwyn,dc=test'
SLAPD = '/usr/sbin/slapd'
# Active Directory keeps an entry's category as the DN of a class's schema
# entry, and reads a class's name in a filter as that class's category; here
# the category is the class's name itself, so the same filter selects the same.
SCHEMA = '''\
attributetype ( 1.2.840.113556.1.4.782 NAME 'objectCategory'
  EQUALITY caseIgnoreMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( 1.2.840.113556.1.4.8 NAME 'userAccountControl'
  EQUALITY integerMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 SINGLE-VALUE )
attributetype ( 1.2.840.113556.1.4.221 NAME 'sAMAccountName'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( 1.2.840.113556.1.4.619 NAME 'dNSHostName'
  EQUALITY caseIgnoreMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( 1.3.6.1.4.1.55555.1.1 NAME 'defaultNamingContext'
  EQUALITY distinguishedNameMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.12 SINGLE-VALUE )
objectclass ( 1.2.840.113556.1.3.30 NAME 'computer' SUP top STRUCTURAL
  MUST cn MAY ( objectCategory $ name $ dNSHostName $ userAccountControl $ sAMAccountName ) )
objectclass ( 1.2.840.113556.1.5.264 NAME 'msDS-ManagedServiceAccount' SUP computer STRUCTURAL )
objectclass ( 1.2.840.113556.1.5.282 NAME 'msDS-GroupManagedServiceAccount' SUP computer
  STRUCTURAL )
'''
ENABLED, DISABLED = 4096, 4098   # WORKSTATION_TRUST_ACCOUNT, and ACCOUNTDISABLE too


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def value(attr, text):
    """An LDIF line; text that is not plain ASCII goes base64."""
    if text.isascii():
        return f'{attr}: {text}'
    return f'{attr}:: {base64.b64encode(text.encode("utf-8")).decode("ascii")}'


def computer_names(count, cyrillic=0, seed=1):
    """count distinct names, cyrillic of them in Cyrillic, in a scrambled order."""
    names = [f'ПК-{i:05d}' for i in range(1, cyrillic + 1)]
    names += [f'HOST{i:05d}' for i in range(1, count - cyrillic + 1)]
    random.Random(seed).shuffle(names)
    return names


def ldif(enabled, disabled=(), people=(), services=()):
    """The database: two organisational units, computers in both, people.

    services: (name, class) of enabled managed or group-managed service
    accounts, computers by class and not by category."""
    out = [f'dn: {SUFFIX}', 'objectClass: dcObject', 'objectClass: organization', 'o: pellwyn',
           'dc: pellwyn', '']
    for ou in ('Computers', 'Branch', 'People'):
        out += [f'dn: ou={ou},{SUFFIX}', 'objectClass: organizationalUnit', f'ou: {ou}', '']
    all_computers = [(n, ENABLED) for n in enabled] + [(n, DISABLED) for n in disabled]
    for i, (name, control) in enumerate(all_computers):
        ou = 'Branch' if i % 5 == 4 else 'Computers'
        out += [value('dn', f'cn={name},ou={ou},{SUFFIX}'), 'objectClass: computer',
                'objectCategory: computer', value('cn', name), value('name', name),
                value('sAMAccountName', name + '$'), f'userAccountControl: {control}', '']
    for name, kind in services:
        out += [value('dn', f'cn={name},ou=Computers,{SUFFIX}'), f'objectClass: {kind}',
                f'objectCategory: {kind}', value('cn', name), value('name', name),
                value('sAMAccountName', name + '$'), f'userAccountControl: {ENABLED}', '']
    for name in people:
        out += [value('dn', f'cn={name},ou=People,{SUFFIX}'), 'objectClass: person',
                'objectClass: extensibleObject', value('cn', name), value('sn', name),
                value('name', name), '']
    return '\n'.join(out) + '\n'


class Slapd:
    """One server: write() its files, start(), stop().

    refuse_anonymous: it refuses the anonymous bind and every search before an
    authenticated one, as Active Directory refuses anonymous reads as set up."""

    def __init__(self, folder, port=None, root_dse=True, refuse_anonymous=False):
        self.folder = Path(folder)
        self.port = port or free_port()
        self.root_dse = root_dse
        self.refuse_anonymous = refuse_anonymous
        self.process = None
        self.url = f'ldap://127.0.0.1:{self.port}'

    def write(self, data):
        f = self.folder
        (f / 'db').mkdir(parents=True, exist_ok=True)
        (f / 'computer.schema').write_text(SCHEMA)
        (f / 'rootdse.ldif').write_text(f'dn:\ndefaultNamingContext: {SUFFIX}\n')
        conf = [
            'include /etc/ldap/schema/core.schema',
            f'include {f / "computer.schema"}',
            f'pidfile {f / "slapd.pid"}',
            f'argsfile {f / "slapd.args"}',
            'modulepath /usr/lib/ldap',
            'moduleload back_mdb',
            *(['disallow bind_anon', 'require authc'] if self.refuse_anonymous else []),
            'access to * by * read',
            'sizelimit size.soft=1000 size.hard=1000 size.pr=1000 size.prtotal=unlimited',
        ]
        if self.root_dse:
            conf.append(f'rootDSE {f / "rootdse.ldif"}')
        conf += ['database mdb', f'suffix "{SUFFIX}"', f'rootdn "cn=admin,{SUFFIX}"',
                 f'directory {f / "db"}', 'maxsize 268435456', 'index objectClass eq']
        (f / 'slapd.conf').write_text('\n'.join(conf) + '\n')
        (f / 'data.ldif').write_text(data, encoding='utf-8')
        subprocess.run(['/usr/sbin/slapadd', '-q', '-f', str(f / 'slapd.conf'),
                        '-l', str(f / 'data.ldif')], check=True, capture_output=True)
        return self

    def start(self, timeout=10):
        # Debug level 256 (stats) logs each connection it accepts.
        with open(self.folder / 'slapd.log', 'ab') as log:
            self.process = subprocess.Popen(
                [SLAPD, '-f', str(self.folder / 'slapd.conf'), '-h', self.url + '/', '-d', '256'],
                stdout=subprocess.DEVNULL, stderr=log)
        deadline = time.monotonic() + timeout
        # ldapsearch answers 255 while it cannot reach the server; one that
        # refuses anonymous reads answers with its refusal.
        while subprocess.run(['ldapsearch', '-x', '-H', self.url, '-b', '', '-s', 'base', '1.1'],
                             capture_output=True).returncode == 255:
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f'slapd did not start: {self.folder / "slapd.conf"}')
            time.sleep(0.02)
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=10)

    def connections(self):
        """How many connections the server has accepted so far, from its log."""
        path = self.folder / 'slapd.log'
        return path.read_text(errors='replace').count(' ACCEPT from ') if path.exists() else 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


if __name__ == '__main__':
    names = sys.argv[2:]
    server = Slapd(sys.argv[1]).write(ldif([n for n in names if not n.startswith('!')],
                                           [n[1:] for n in names if n.startswith('!')]))
    server.start()
    print(server.process.pid, server.port)
