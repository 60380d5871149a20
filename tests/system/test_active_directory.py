"""The computer list filled from a real Active Directory: Samba's AD domain
controller with a throwaway domain of the harness's own (samba_ad.py), inside
the test run's network namespace, read anonymously as the directory allows.
The directory is the per-user setting HKCU\\Software\\<exe base name>\\Directory,
Server, as the README tells administrators."""
import time

import pytest

from conftest import WORK, neighbourhood, wait_for
from samba_ad import ENABLED_FILTER, DomainController, why_not_isolated
from samba_ad_provision import BASE, DC_NAME, DISABLED, ENABLED_COMPUTERS, SERVICE_ACCOUNTS
from slapd import free_port

# Its domain controller starts once for the module, on one worker.
pytestmark = pytest.mark.xdist_group('active_directory')

OPEN_AT = '127.0.0.2'      # the domain opened to anonymous reads
REFUSING_AT = '127.0.0.3'  # the same domain as provisioned


def isolated():
    reason = why_not_isolated()
    if reason:
        pytest.skip(reason)


@pytest.fixture(scope='module')
def domain():
    isolated()
    with DomainController(WORK / 'samba' / 'open', 'open', OPEN_AT).start() as dc:
        yield dc


@pytest.fixture
def refusing_domain():
    isolated()
    with DomainController(WORK / 'samba' / 'refused', 'refused', REFUSING_AT).start() as dc:
        yield dc


def use_directory(desktop, name, server):
    desktop.reg('delete', rf'HKCU\Software\{name}', '/f')
    desktop.reg('add', rf'HKCU\Software\{name}\Directory', '/v', 'Server', '/t', 'REG_SZ',
                '/d', server, '/f', check=True)


def settled_items(app, timeout=30):
    """The list once it has names and has stopped changing for a second."""
    wait_for(app.items, timeout=timeout, what='the list')
    last, since = app.items(), time.monotonic()
    deadline = since + timeout
    while time.monotonic() - since < 1.0:
        assert time.monotonic() < deadline, 'the list kept changing'
        time.sleep(0.2)
        items = app.items()
        if items != last:
            last, since = items, time.monotonic()
    return last


def list_description(desktop, app):
    """What a screen reader hears as the list's description."""
    answer = desktop.inspect('acc-description', app.control(cls='ListBox')['hwnd'])
    return answer.get('description')


def test_the_domain_holds_computers_disabled_and_service_accounts(domain):
    enabled = domain.names(f'(&(objectCategory=computer){ENABLED_FILTER})')
    assert len(enabled) > 1000
    assert sorted(enabled) == sorted(ENABLED_COMPUTERS)
    assert any(not n.isascii() for n in enabled)
    disabled = domain.names('(&(objectCategory=computer)'
                            '(userAccountControl:1.2.840.113556.1.4.803:=2))')
    assert sorted(disabled) == sorted(DISABLED)
    # The service accounts inherit the computer class, so this filter takes them too.
    by_class = domain.names(f'(&(objectClass=computer){ENABLED_FILTER})')
    assert sorted(set(by_class) - set(enabled)) == sorted(SERVICE_ACCOUNTS)
    assert len(by_class) == len(enabled) + len(SERVICE_ACCOUNTS)


def test_exactly_the_enabled_computers_of_the_domain_are_listed(launch, desktop, domain):
    use_directory(desktop, 'addomain', OPEN_AT)
    app = launch(name='addomain', fresh=False, network=neighbourhood(open_result=1222))
    items = settled_items(app)
    assert len(items) == len(set(items)), 'a name is listed twice'
    extra = set(items) - set(ENABLED_COMPUTERS)
    missing = set(ENABLED_COMPUTERS) - set(items)
    assert not extra and not missing, f'listed {len(items)}: extra {sorted(extra)}, ' \
                                      f'missing {sorted(missing)[:10]}'
    assert DC_NAME in items
    assert not set(items) & (set(SERVICE_ACCOUNTS) | set(DISABLED))


def test_a_domain_that_refuses_anonymous_reads_says_why_the_list_is_empty(
        launch, desktop, refusing_domain):
    refused = refusing_domain.ldapsearch(BASE, 'sub', '(objectCategory=computer)', 'name')
    assert refused.returncode == 1 and '00002020' in refused.stdout + refused.stderr

    use_directory(desktop, 'adrefused', REFUSING_AT)
    app = launch(name='adrefused', fresh=False, network=neighbourhood(open_result=1222))
    because = wait_for(lambda: list_description(desktop, app), what='the reason')
    assert app.items() == []
    # The reason is drawn inside the list's area too, which is blank when nothing is there.
    x, y, w, h = app.control(cls='ListBox')['screen']
    inside = desktop.pixels((x + 4, y + 4, w - 8, h - 8))
    assert sum(1 for p in inside if p != inside[0]) > 20, 'nothing drawn in the list'

    # A directory nobody answers at gives a reason of its own.
    use_directory(desktop, 'adclosed', f'127.0.0.1:{free_port()}')
    other = launch(name='adclosed', fresh=False, network=neighbourhood(open_result=1222))
    unreachable = wait_for(lambda: list_description(desktop, other), what='the other reason')
    assert other.items() == []
    assert because != unreachable
