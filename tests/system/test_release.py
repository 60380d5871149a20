"""The release as an administrator deploys it: the MSI the package step makes,
installed, upgraded, refused and removed by msiexec under Wine in fresh
prefixes; the version in the exe's version resource; and the signature that
a build with a certificate (a throwaway one, made here with openssl) puts on
the exe and the MSI. Nothing here reaches a network: no time-stamp."""
import os
import re
import shutil
import struct
import subprocess
import zipfile

import pytest

from conftest import BUILD, EXE, ROOT, WORK, make_package, open_desktop, project_version

UPGRADE_CODE = '{5739A43A-42C1-430A-BE5A-FFC677612B12}'
UNINSTALL = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
INSTALLER_KEYS = (r'HKLM\Software\Classes\Installer',
                  r'HKLM\Software\Microsoft\Windows\CurrentVersion\Installer')
PACKAGE_FILES = ['PolicyDefinitions/en-US/pellwyn.adml', 'PolicyDefinitions/pellwyn.admx',
                 'PolicyDefinitions/ru-RU/pellwyn.adml', 'README.txt', 'pellwyn.exe']
PASSWORD = 'throwaway'


def newer_than(version):
    major, minor, _ = map(int, version.split('.'))
    return f'{major}.{minor + 1}.0'


def packed(guid):
    """A GUID as Windows Installer writes it into its registry keys."""
    hexes = guid.strip('{}').replace('-', '')
    swapped = ''.join(hexes[i + 1] + hexes[i] for i in range(16, 32, 2))
    return hexes[7::-1] + hexes[11:7:-1] + hexes[15:11:-1] + swapped


def msi_table(msi, table):
    """The rows of an MSI table as dicts, read by msitools."""
    lines = subprocess.run(['msiinfo', 'export', str(msi), table], capture_output=True,
                           text=True, check=True).stdout.splitlines()
    names = lines[0].split('\t')
    return [dict(zip(names, line.split('\t'))) for line in lines[3:] if line]


def properties(msi):
    return {row['Property']: row['Value'] for row in msi_table(msi, 'Property')}


def signed(path, ca):
    """Whether osslsigncode accepts the file's signature against the CA."""
    result = subprocess.run(['osslsigncode', 'verify', '-CAfile', str(ca), '-in', str(path)],
                            capture_output=True, text=True)
    return result.returncode == 0 and 'Signature verification: ok' in result.stdout


@pytest.fixture(scope='module')
def certificate(tmp_path_factory):
    folder = tmp_path_factory.mktemp('certificate')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes',
                    '-keyout', str(folder / 'key.pem'), '-out', str(folder / 'ca.pem'),
                    '-days', '2', '-subj', '/CN=Pellwyn test signer',
                    '-addext', 'extendedKeyUsage=codeSigning'], check=True, capture_output=True)
    subprocess.run(['openssl', 'pkcs12', '-export', '-out', str(folder / 'signer.pfx'),
                    '-inkey', str(folder / 'key.pem'), '-in', str(folder / 'ca.pem'),
                    '-passout', f'pass:{PASSWORD}'], check=True, capture_output=True)
    return folder / 'signer.pfx', folder / 'ca.pem'


@pytest.fixture(scope='module')
def releases(certificate):
    """The windows preset's own release, and one built in a folder of its own
    with a higher PELLWYN_VERSION and the throwaway certificate."""
    current = make_package()
    version = project_version()
    newer = newer_than(version)
    folder = WORK / 'release' / 'newer'
    pfx, _ = certificate
    subprocess.run(['cmake', '--preset', 'windows', '-B', str(folder), f'-DPELLWYN_VERSION={newer}',
                    f'-DPELLWYN_SIGN_PFX={pfx}', '-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON'],
                   cwd=ROOT, check=True, capture_output=True)
    subprocess.run(['cmake', '--build', str(folder), '--target', 'pellwyn'], check=True,
                   capture_output=True)
    subprocess.run(['cmake', '--build', str(folder), '--target', 'package'], check=True,
                   capture_output=True, env=dict(os.environ, PELLWYN_SIGN_PASSWORD=PASSWORD))
    return {
        'current': {'version': version, 'build': BUILD, **current},
        'newer': {'version': newer, 'build': folder,
                  'zip': folder / f'Pellwyn-{newer}-win32.zip',
                  'msi': folder / f'Pellwyn-{newer}-win32.msi'},
    }


def extracted(msi, folder):
    """The files an MSI holds, by their path in the installation."""
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    subprocess.run(['msiextract', '-C', str(folder), str(msi)], check=True, capture_output=True)
    root = folder / 'Program Files' / 'Pellwyn'
    return {str(p.relative_to(root)): p.read_bytes() for p in root.rglob('*') if p.is_file()}


def test_the_package_step_makes_an_msi_of_the_zips_files(releases, tmp_path):
    for release in releases.values():
        with zipfile.ZipFile(release['zip']) as z:
            packed_files = {name: z.read(name) for name in z.namelist() if not name.endswith('/')}
        assert sorted(packed_files) == PACKAGE_FILES
        assert extracted(release['msi'], tmp_path / release['version']) == packed_files
        found = properties(release['msi'])
        assert found['ProductVersion'] == release['version']
        assert found['UpgradeCode'] == UPGRADE_CODE
        assert (found['ALLUSERS'], found['ARPNOMODIFY'], found['ARPNOREPAIR']) == ('1', '1', '1')
        assert (found['ProductName'], found['Manufacturer']) == ('Pellwyn', 'Pellwyn')
    codes = {properties(release['msi'])['ProductCode'] for release in releases.values()}
    assert len(codes) == 2, 'both releases have the same product code: no major upgrade'
    downgrade = [row for row in msi_table(releases['current']['msi'], 'LaunchCondition')
                 if row['Condition'] == 'NOT WIX_DOWNGRADE_DETECTED']
    assert downgrade and 'newer version' in downgrade[0]['Description']
    with zipfile.ZipFile(releases['current']['zip']) as z:
        assert z.read('pellwyn.exe') == EXE.read_bytes()


# --- Under Wine ----------------------------------------------------------------

@pytest.fixture
def machine(request):
    """A fresh Wine prefix of the test's own, with a display; Wine's menu
    builder is off, so no shortcut reaches this machine's own desktop menus."""
    def quiet(desktop):
        desktop.env['WINEDLLOVERRIDES'] += ';winemenubuilder.exe=d'
    folder = WORK / 'release' / request.node.name
    with open_desktop(folder, before_wine=quiet) as desktop:
        yield desktop
        desktop.screenshot(request.node.name)
    shutil.rmtree(folder, ignore_errors=True)   # a prefix takes about a gigabyte


def msiexec(machine, *args):
    return subprocess.run([*machine.wrap, 'wine', 'msiexec', *map(str, args), '/qn'],
                          env=machine.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=180).returncode


def registry_tree(machine, key):
    """Every key under key in the 32-bit view, as {key: {value name: data}}."""
    tree, current = {}, None
    for line in machine.reg('query', key, '/s', '/reg:32').splitlines():
        if line.startswith('HKEY_'):
            current = tree.setdefault(line.strip(), {})
        elif current is not None and line.startswith('    '):
            fields = re.split(r' {4}', line.strip(), maxsplit=2)
            if len(fields) >= 2:
                current[fields[0]] = fields[2] if len(fields) == 3 else ''
    return tree


def entries(machine):
    """The Programs and Features entries named Pellwyn."""
    return [values for values in registry_tree(machine, UNINSTALL).values()
            if values.get('DisplayName') == 'Pellwyn']


def program_folder(machine):
    return machine.prefix / 'drive_c' / 'Program Files (x86)' / 'Pellwyn'


def shortcuts(machine):
    drive = machine.prefix / 'drive_c'
    return [p for p in drive.rglob('*.lnk')
            if p.name == 'Pellwyn.lnk' and p.parent.name == 'Programs'
            and p.parent.parent.name == 'Start Menu']


def installer_records(machine):
    """The installer's own keys that name the product."""
    marks = (packed(UPGRADE_CODE), 'Pellwyn')
    found = []
    for key in INSTALLER_KEYS:
        for name, values in registry_tree(machine, key).items():
            if any(mark.lower() in (name + repr(values)).lower() for mark in marks):
                found.append(name)
    return found


def test_the_msi_installs_and_removes_silently_and_leaves_nothing(releases, machine):
    release = releases['current']
    assert msiexec(machine, '/i', release['msi']) == 0
    folder = program_folder(machine)
    assert (folder / 'pellwyn.exe').read_bytes() == EXE.read_bytes()
    policy = ROOT / 'packaging' / 'policy'
    for name in ('pellwyn.admx', 'ru-RU/pellwyn.adml', 'en-US/pellwyn.adml'):
        assert (folder / 'PolicyDefinitions' / name).read_bytes() == (policy / name).read_bytes()
    assert 'msiexec /i' in (folder / 'README.txt').read_text(encoding='utf-8-sig')
    [shortcut] = shortcuts(machine)
    link = shortcut.read_bytes()
    assert b'pellwyn.exe' in link.lower() or 'pellwyn.exe'.encode('utf-16-le') in link.lower()
    [entry] = entries(machine)
    assert (entry['DisplayVersion'], entry['Publisher']) == (release['version'], 'Pellwyn')
    assert (entry['NoModify'], entry['NoRepair']) == ('0x1', '0x1')
    assert installer_records(machine)
    # A user's own settings are theirs: the removal leaves them.
    machine.reg('add', r'HKCU\Software\pellwyn\Position', '/v', 'MeWidth', '/t', 'REG_DWORD',
                '/d', '6000', '/f', check=True)

    assert msiexec(machine, '/x', release['msi']) == 0
    assert not folder.exists()
    assert shortcuts(machine) == []
    assert entries(machine) == []
    assert installer_records(machine) == []
    assert 'MeWidth' in machine.reg('query', r'HKCU\Software\pellwyn\Position')


def test_a_newer_msi_upgrades_in_place_and_an_older_one_is_refused(releases, machine):
    current, newer = releases['current'], releases['newer']
    assert msiexec(machine, '/i', current['msi']) == 0
    assert msiexec(machine, '/i', newer['msi']) == 0
    [entry] = entries(machine)
    assert entry['DisplayVersion'] == newer['version']
    exe = program_folder(machine) / 'pellwyn.exe'
    with zipfile.ZipFile(newer['zip']) as z:
        assert exe.read_bytes() == z.read('pellwyn.exe')
    assert len(shortcuts(machine)) == 1

    assert msiexec(machine, '/i', current['msi']) != 0
    [entry] = entries(machine)
    assert entry['DisplayVersion'] == newer['version']
    assert version_of(exe.read_bytes())[0] == newer['version']


# --- The version resource ------------------------------------------------------

def resource(data, kind):
    """The bytes of the first resource of a type in a PE file."""
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    optional = pe + 24
    rva, _ = struct.unpack_from('<II', data, optional + 96 + 8 * 2)
    count = struct.unpack_from('<H', data, pe + 6)[0]
    table = optional + struct.unpack_from('<H', data, pe + 20)[0]
    for i in range(count):
        size, address, _, raw = struct.unpack_from('<IIII', data, table + 40 * i + 8)
        if address <= rva < address + size:
            base = raw - address
            break
    else:
        raise AssertionError('no section holds the resources')

    def entry_list(offset):
        """(name or id, target) of a directory's entries; offsets count from its start."""
        start = base + rva + offset
        named, numbered = struct.unpack_from('<HH', data, start + 12)
        return [struct.unpack_from('<II', data, start + 16 + 8 * i)
                for i in range(named + numbered)]

    offset = 0
    for wanted in (kind, None, None):   # the type, then the first name and language
        found = [target for name, target in entry_list(offset) if wanted in (None, name)]
        assert found, f'no resource of type {kind}'
        offset = found[0] & 0x7fffffff
    data_rva, data_size = struct.unpack_from('<II', data, base + rva + offset)
    return data[base + data_rva:base + data_rva + data_size]


def version_blocks(data, offset=0, end=None):
    """The version resource's blocks: (key, value bytes, is text, children)."""
    end = len(data) if end is None else end
    blocks = []
    while offset + 6 <= end:
        length, value_length, text = struct.unpack_from('<HHH', data, offset)
        if length == 0:
            break
        key_end = offset + 6
        while data[key_end:key_end + 2] != b'\0\0':
            key_end += 2
        key = data[offset + 6:key_end].decode('utf-16-le')
        value = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if text else value_length
        children = (value + value_size + 3) & ~3
        blocks.append((key, data[value:value + value_size], text,
                       version_blocks(data, children, offset + length)))
        offset = (offset + length + 3) & ~3
    return blocks


def version_of(exe):
    """(the fixed file version, the product version, the string tables by
    language block, the translations) of an exe's version resource."""
    [(key, fixed, _, children)] = version_blocks(resource(exe, 16))
    assert key == 'VS_VERSION_INFO'
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from('<6I', fixed)
    assert signature == 0xfeef04bd

    def dotted(ms, ls):
        return f'{ms >> 16}.{ms & 0xffff}.{ls >> 16}.{ls & 0xffff}'

    tables, translations = {}, []
    for name, _, _, blocks in children:
        if name == 'StringFileInfo':
            for language, _, _, strings in blocks:
                tables[language] = {k: v.decode('utf-16-le').split('\0')[0]
                                    for k, v, _, _ in strings}
        elif name == 'VarFileInfo':
            raw = blocks[0][1]
            translations = [struct.unpack_from('<HH', raw, i) for i in range(0, len(raw), 4)]
    file_version, product_version = dotted(file_ms, file_ls), dotted(product_ms, product_ls)
    assert file_version.endswith('.0') and product_version == file_version
    return file_version[:-2], tables, translations


def test_the_exes_version_resource_says_the_configured_version_in_russian_and_neutral(releases):
    for release in releases.values():
        exe = (release['build'] / 'pellwyn.exe').read_bytes()
        version, tables, translations = version_of(exe)
        assert version == release['version']
        assert sorted(translations) == [(0x0000, 1200), (0x0419, 1200)]
        assert sorted(tables) == ['000004B0', '041904B0']
        for language, strings in tables.items():
            assert strings['FileVersion'] == strings['ProductVersion'] == release['version']
            assert strings['OriginalFilename'] == 'pellwyn.exe'
            assert strings['ProductName'] == 'Pellwyn'
            assert strings['FileDescription'].startswith('Pellwyn: ')
        assert re.search('[\u0400-\u04ff]', tables['041904B0']['FileDescription'])
        assert not re.search('[\u0400-\u04ff]', tables['000004B0']['FileDescription'])


def test_a_build_with_a_certificate_signs_the_exe_and_the_msi_and_one_without_signs_nothing(
        releases, certificate, tmp_path):
    _, ca = certificate
    newer, current = releases['newer'], releases['current']
    with zipfile.ZipFile(newer['zip']) as z:
        (tmp_path / 'zipped.exe').write_bytes(z.read('pellwyn.exe'))
    (tmp_path / 'installed.exe').write_bytes(
        extracted(newer['msi'], tmp_path / 'msi')['pellwyn.exe'])
    for path in (newer['msi'], tmp_path / 'zipped.exe', tmp_path / 'installed.exe'):
        assert signed(path, ca), path
    # The build's own exe stays as linked; only what is packed is signed.
    assert not signed(newer['build'] / 'pellwyn.exe', ca)
    # A changed byte breaks the signature: the check reads it.
    tampered = bytearray((tmp_path / 'zipped.exe').read_bytes())
    tampered[0x400] ^= 0xff
    (tmp_path / 'tampered.exe').write_bytes(tampered)
    assert not signed(tmp_path / 'tampered.exe', ca)
    for path in (current['msi'], EXE):
        assert not signed(path, ca), path
    assert not list(newer['build'].glob('sign-password*'))
