"""The throwaway domain of the tests' domain controller, as samba_ad.py keeps
it: a change here makes samba_ad.py provision it afresh.

    /usr/bin/python3 samba_ad_provision.py FOLDER

provisions CORP.EXAMPLE in FOLDER/dc, adds its computers, disabled accounts and
service accounts, and leaves the domain as provisioned (anonymous reads
refused) in FOLDER/refused and opened to anonymous reads in FOLDER/open. Run
inside the namespaces samba_ad.Cache.make gives it: it needs python3-samba, and
the domain controller's name on 127.0.0.2 in /etc/hosts.
"""
import subprocess
import sys
from pathlib import Path

REALM, DOMAIN, BASE = 'CORP.EXAMPLE', 'CORP', 'DC=corp,DC=example'
DC_NAME = 'DC1'
PASSWORD = 'Pellwyn-Test-1'
PROVISION_ADDRESS = '127.0.0.2'


def workstation_names():
    names = [f'WS-{i:04d}' for i in range(1, 1177)]
    for prefix in ('БУХ', 'СКЛАД', 'КАССА'):
        names += [f'{prefix}-{i:02d}' for i in range(1, 21)]
    return names


WORKSTATIONS = workstation_names()             # enabled, in two containers
DISABLED = ['ВЫКЛЮЧЕН-01', 'ВЫКЛЮЧЕН-02', 'OLD-PC-01', 'OLD-PC-02', 'OLD-PC-03']
SERVICE_ACCOUNTS = {'svc-backup': {'objectClass': 'msDS-ManagedServiceAccount'},
                    'gsvc-web': {'objectClass': 'msDS-GroupManagedServiceAccount',
                                 'msDS-ManagedPasswordInterval': '30'}}
ENABLED_COMPUTERS = WORKSTATIONS + [DC_NAME]    # the DC's own account is a computer too


def provision(work):
    """Runs inside the namespaces Cache.make gives it: the domain as provisioned,
    with its computers and service accounts, kept as work/refused; the same
    opened to anonymous reads, kept as work/open."""
    import ldb
    from samba.auth import system_session
    from samba.param import LoadParm
    from samba.samdb import SamDB
    from samba.sd_utils import SDUtils

    work = Path(work)
    dc = work / 'dc'
    empty = work / 'empty.conf'
    empty.write_text('')   # else the machine's own smb.conf is merged in
    subprocess.run(['samba-tool', 'domain', 'provision', f'--configfile={empty}',
                    f'--targetdir={dc}', f'--realm={REALM}', f'--domain={DOMAIN}',
                    '--server-role=dc', '--dns-backend=SAMBA_INTERNAL',
                    f'--host-name={DC_NAME.lower()}', f'--host-ip={PROVISION_ADDRESS}',
                    f'--adminpass={PASSWORD}', f'--option=interfaces = {PROVISION_ADDRESS}',
                    '--option=bind interfaces only = yes'], check=True)
    conf = dc / 'etc' / 'smb.conf'
    # Its DNS server must ask no one else.
    conf.write_text(''.join(line for line in conf.read_text().splitlines(True)
                            if not line.strip().startswith('dns forwarder')))
    (dc / 'provisioned-at').write_text(f'{dc}\n')

    lp = LoadParm()
    lp.load(str(conf))
    db = SamDB(url=str(dc / 'private' / 'sam.ldb'), session_info=system_session(), lp=lp)
    db.transaction_start()
    db.add({'dn': f'OU=Workstations,{BASE}', 'objectClass': 'organizationalUnit'})
    places = [f'CN=Computers,{BASE}', f'OU=Workstations,{BASE}']
    accounts = [(n, 4096) for n in WORKSTATIONS] + [(n, 4098) for n in DISABLED]
    for i, (name, control) in enumerate(accounts):
        db.add({'dn': f'CN={name},{places[i % 2]}', 'objectClass': 'computer',
                'sAMAccountName': f'{name}$', 'userAccountControl': str(control)})
    for name, attributes in SERVICE_ACCOUNTS.items():
        db.add({'dn': f'CN={name},CN=Managed Service Accounts,{BASE}', **attributes,
                'sAMAccountName': f'{name}$', 'userAccountControl': '4096'})
    db.transaction_commit()
    del db
    subprocess.run(['cp', '-a', str(dc), str(work / 'refused')], check=True)

    # Anonymous reads need both: the forest's dSHeuristics, and a read ACE for
    # ANONYMOUS LOGON that the domain's objects inherit.
    db = SamDB(url=str(dc / 'private' / 'sam.ldb'), session_info=system_session(), lp=lp)
    heuristics = ldb.Message(ldb.Dn(db, f'CN=Directory Service,CN=Windows NT,CN=Services,'
                                        f'{db.get_config_basedn()}'))
    heuristics['dSHeuristics'] = ldb.MessageElement('0000002', ldb.FLAG_MOD_REPLACE,
                                                    'dSHeuristics')
    db.modify(heuristics)
    SDUtils(db).dacl_add_ace(BASE, '(A;CI;RPLCLORC;;;AN)')
    del db
    subprocess.run(['mv', str(dc), str(work / 'open')], check=True)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    provision(sys.argv[1])
