"""The built exe as a file: its size, what it links, how it is linked, and the release archive."""
import hashlib
import re
import struct
import subprocess
import zipfile

import pytest

from conftest import BUILD, EXE, ROOT, make_package, project_version

SIZE_LIMIT = 98304
# The exe's own link before it was stripped; its symbols say where the bytes go.
UNSTRIPPED = BUILD / 'pellwyn-unstripped.exe'
WINDOWS_DLLS = {'advapi32.dll', 'comctl32.dll', 'gdi32.dll', 'kernel32.dll', 'mpr.dll',
                'msvcrt.dll', 'netapi32.dll', 'shell32.dll', 'user32.dll', 'ole32.dll',
                'oleaut32.dll', 'oleacc.dll', 'ws2_32.dll', 'iphlpapi.dll', 'winhttp.dll',
                'xmllite.dll', 'wldap32.dll', 'wtsapi32.dll', 'uxtheme.dll', 'version.dll',
                'shlwapi.dll'}
# What the exception runtime brings along; the quiet runtime keeps all of it out.
EXCEPTION_RUNTIME = ('__gxx_personality_v0', '__cxa_throw', '__cxa_demangle',
                     '_Unwind_RaiseException', '__verbose_terminate_handler')


def imports():
    dump = subprocess.run(['i686-w64-mingw32-objdump', '-p', str(EXE)], capture_output=True,
                          text=True, check=True).stdout
    return {name.lower() for name in re.findall(r'DLL Name: (\S+)', dump)}


def test_the_exe_imports_only_windows_dlls():
    assert imports() <= WINDOWS_DLLS, imports() - WINDOWS_DLLS


# Nothing calls these before the window is on screen; they load at first use.
LATE_DLLS = {'netapi32.dll', 'wtsapi32.dll', 'wldap32.dll', 'ws2_32.dll', 'iphlpapi.dll',
             'winhttp.dll'}


def test_the_network_routes_dlls_are_not_loaded_at_start_up():
    assert not imports() & LATE_DLLS, imports() & LATE_DLLS


def pe_sections(data):
    """The size of the headers, and (name, size in memory, size in the file) of each section."""
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    count = struct.unpack_from('<H', data, pe + 6)[0]
    optional = pe + 24
    table = optional + struct.unpack_from('<H', data, pe + 20)[0]
    headers = struct.unpack_from('<I', data, optional + 60)[0]
    symbols, symbol_count = struct.unpack_from('<II', data, pe + 12)
    strings = symbols + 18 * symbol_count   # names longer than 8 bytes are kept there, as "/N"
    sections = []
    for i in range(count):
        name, in_memory, _, in_file = struct.unpack_from('<8sIII', data, table + 40 * i)
        name = name.rstrip(b'\0')
        if name.startswith(b'/'):
            start = strings + int(name[1:])
            name = data[start:data.index(b'\0', start)]
        sections.append((name.decode(), in_memory, in_file))
    return headers, sections


def largest_symbols(count=10):
    """(size, name) of the largest code and data symbols of the unstripped link."""
    listing = subprocess.run(['i686-w64-mingw32-nm', '--size-sort', '--reverse-sort', '-S', '-C',
                              str(UNSTRIPPED)], capture_output=True, text=True, check=True).stdout
    symbols = []
    for line in listing.splitlines():
        fields = line.split(maxsplit=3)
        if len(fields) == 4 and fields[2] in 'tTdDrRbB' and not fields[3].startswith('.'):
            symbols.append((int(fields[1], 16), fields[3]))
    return symbols[:count]


def size_table(size):
    headers, sections = pe_sections(EXE.read_bytes())
    lines = [f'pellwyn.exe: {size:,} bytes, at most {SIZE_LIMIT:,}',
             f'  {"section":<10}{"in memory":>12}{"in the file":>14}',
             f'  {"headers":<10}{"":>12}{headers:>14,}']
    lines += [f'  {name:<10}{in_memory:>12,}{in_file:>14,}' for name, in_memory, in_file in sections]
    rest = size - headers - sum(in_file for _, _, in_file in sections)
    if rest:
        lines.append(f'  {"the rest":<10}{"":>12}{rest:>14,}')
    lines.append(f'the ten largest symbols ({UNSTRIPPED.name})')
    for symbol_size, name in largest_symbols():
        shown = name if len(name) <= 100 else name[:97] + '...'
        lines.append(f'  {symbol_size:>7,}  {shown}')
    return '\n'.join(lines)


def test_the_exe_fits_in_96_kib(capsys):
    size = EXE.stat().st_size
    table = size_table(size)
    with capsys.disabled():
        print('\n' + table)
    assert size <= SIZE_LIMIT, f'pellwyn.exe is {size} bytes, over {SIZE_LIMIT}\n{table}'


def digest_without_timestamp_and_checksum(path):
    data = bytearray(path.read_bytes())
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    for field in (pe + 8, pe + 24 + 64):
        data[field:field + 4] = bytes(4)
    return hashlib.sha256(data).hexdigest()


def test_the_unstripped_exe_is_the_exes_own_link(tmp_path):
    stripped = tmp_path / 'stripped.exe'
    subprocess.run(['i686-w64-mingw32-strip', '-o', str(stripped), str(UNSTRIPPED)], check=True)
    assert digest_without_timestamp_and_checksum(stripped) == \
        digest_without_timestamp_and_checksum(EXE), \
        f'{UNSTRIPPED.name} is not the link pellwyn.exe was stripped from'


def test_the_tls_template_crt_tables_unwind_tables_and_imports_have_no_sections_of_their_own():
    _, sections = pe_sections(EXE.read_bytes())
    names = [name for name, _, _ in sections]
    assert not {'.tls', '.CRT', '.eh_frame', '.idata'} & set(names), names


def test_the_headers_point_at_the_import_tables_in_rdata():
    data = EXE.read_bytes()
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    optional = pe + 24
    table = optional + struct.unpack_from('<H', data, pe + 20)[0]
    count = struct.unpack_from('<H', data, pe + 6)[0]
    headers = {}
    for i in range(count):
        name, in_memory, address, _, _, _, _, _, _, flags = struct.unpack_from(
            '<8sIIIIIIHHI', data, table + 40 * i)
        headers[name.rstrip(b'\0').decode()] = (address, in_memory, flags)
    address, in_memory, flags = headers['.rdata']
    assert not flags & 0xa0000000, 'executable or writable .rdata'   # IMAGE_SCN_MEM_EXECUTE, _WRITE
    directories = optional + 96
    for index, what in ((1, 'import directory'), (12, 'import address table')):
        start, size = struct.unpack_from('<II', data, directories + 8 * index)
        assert size and address <= start and start + size <= address + in_memory, \
            f'the {what} is not in .rdata'
    # The loader walks the import directory: every DLL the exe needs at start-up is there.
    assert {'kernel32.dll', 'user32.dll', 'comctl32.dll'} <= imports(), imports()


def default_linker_script():
    ld = subprocess.run(['i686-w64-mingw32-g++', '-print-prog-name=ld'], capture_output=True,
                        text=True, check=True).stdout.strip()
    verbose = subprocess.run([ld, '--verbose'], capture_output=True, text=True,
                             check=True).stdout
    return verbose.split('=' * 50 + '\n')[1]   # the script is printed between two rules


TLS_EDIT = 'the TLS template (.tls) into .data'
CRT_EDIT = "the CRT's tables (.CRT) into .data"
UNWIND_EDIT = 'the unwind tables (.eh_frame) out'
IMPORTS_EDIT = 'the import tables (.idata) into .rdata'


# A default script that lacks what an edit changes, as after a binutils update.
@pytest.mark.parametrize('old, new, edit', [
    pytest.param(None, None, None, id='the installed default script'),
    pytest.param('  .tls BLOCK', '  .tls_ BLOCK', TLS_EDIT, id='no .tls'),
    pytest.param('  .data BLOCK(__section_alignment__) :\n  {',
                 '  .data BLOCK(__section_alignment__) : {', TLS_EDIT, id='.data opens otherwise'),
    pytest.param('  .CRT BLOCK', '  .CRT_ BLOCK', CRT_EDIT, id='no .CRT'),
    pytest.param('  .CRT BLOCK', '  .CRT BLOCK(__section_alignment__) :\n  {\n  }\n  .CRT BLOCK',
                 CRT_EDIT, id='.CRT twice'),
    pytest.param('__data_start__ = . ;', '__data_start__ = .;', CRT_EDIT, id='no __data_start__'),
    pytest.param('  .eh_frame BLOCK', '  .eh_frame_ BLOCK', UNWIND_EDIT, id='no .eh_frame'),
    pytest.param('__rt_psrelocs_end = .;', '__rt_psrelocs_end = . ;', UNWIND_EDIT,
                 id='no end of the pseudo-relocations'),
    pytest.param('  /DISCARD/ :\n  {', '  /DISCARD/ : {', UNWIND_EDIT, id='no /DISCARD/'),
    pytest.param('  .idata BLOCK', '  .idata_ BLOCK', IMPORTS_EDIT, id='no .idata'),
    pytest.param('KEEP (SORT(*)(.idata$5))', 'KEEP (SORT(*)(.idata$5 ))', IMPORTS_EDIT,
                 id='no import address table'),
    pytest.param('  .rdata BLOCK(__section_alignment__) :\n  {',
                 '  .rdata BLOCK(__section_alignment__) : {', IMPORTS_EDIT,
                 id='.rdata opens otherwise'),
])
def test_the_linker_script_is_the_default_one_edited_or_the_configure_stops(tmp_path, old, new,
                                                                            edit):
    default = default_linker_script()
    if old is not None:
        assert old in default
        default = default.replace(old, new)
    (tmp_path / 'default.ld').write_text(default)
    driver = tmp_path / 'edit.cmake'
    driver.write_text(f'include("{ROOT}/cmake/LinkerScript.cmake")\n'
                      f'file(READ "{tmp_path}/default.ld" text)\n'
                      'pellwyn_edit_linker_script("${text}" script)\n'
                      f'file(WRITE "{tmp_path}/pellwyn.ld" "${{script}}")\n')
    result = subprocess.run(['cmake', '-P', str(driver)], capture_output=True, text=True)
    if edit is None:
        assert result.returncode == 0, result.stderr
        built = (BUILD / 'pellwyn.ld').read_text()
        assert built.split('\n', 1)[1] == (tmp_path / 'pellwyn.ld').read_text(), \
            'the build\'s linker script is not made from the installed linker\'s default script'
    else:
        assert result.returncode != 0
        assert 'CMake Error' in result.stderr and f'edit "{edit}"' in result.stderr, result.stderr
        assert not (tmp_path / 'pellwyn.ld').exists()


def imported_functions():
    dump = subprocess.run(['i686-w64-mingw32-objdump', '-p', str(EXE)], capture_output=True,
                          text=True, check=True).stdout
    return set(re.findall(r'^\s+[0-9a-f]+\s+\d+\s+(\w+)$', dump, re.M))


def test_what_the_exes_own_start_up_leaves_out_is_not_linked():
    """Start.cpp runs neither MinGW's TLS callback nor __DTOR_LIST__: a
    thread_local would leak and skip its destructors, a .dtors entry would
    never run."""
    symbols = subprocess.run(['i686-w64-mingw32-nm', str(UNSTRIPPED)], capture_output=True,
                             text=True, check=True).stdout
    emutls = sorted({m for m in re.findall(r'\b_*(emutls\w*|cxa_thread_atexit\w*)', symbols)})
    assert not emutls, (f'the exe uses thread_local ({emutls}): without MinGW\'s start-up code '
                        'its TLS callback never runs, so each thread\'s copy leaks and is never '
                        'destroyed')
    start = int(re.search(r'^([0-9a-f]+) \w ___DTOR_LIST__$', symbols, re.M).group(1), 16)
    words = subprocess.run(['i686-w64-mingw32-objdump', '-s', f'--start-address={start:#x}',
                            f'--stop-address={start + 8:#x}', str(UNSTRIPPED)],
                           capture_output=True, text=True, check=True).stdout
    row = re.search(rf'^ {start:x} ([0-9a-f]{{8}}) ([0-9a-f]{{8}})', words, re.M)
    assert row and row.groups() == ('ffffffff', '00000000'), (
        'the destructor list (.dtors) has entries: Start.cpp never runs __DTOR_LIST__, so '
        f'they would never run\n{words}')


def test_no_static_object_is_destroyed_while_workers_may_still_run():
    """The exe ends through exit(), which runs the destructors registered with
    atexit (GCC's __tcf_N) while discovery's and the directory's workers may
    still post to the window's queue."""
    symbols = subprocess.run(['i686-w64-mingw32-nm', '-C', str(UNSTRIPPED)], capture_output=True,
                             text=True, check=True).stdout
    destroyed = re.findall(r'\b__tcf_\d+\b', symbols)
    assert not destroyed, f'static objects destroyed at exit: {destroyed}'


def test_a_failure_ends_the_exe_quietly_without_the_abort_box():
    """msvcrt's abort shows a box that holds a start from a scheduled task."""
    assert 'abort' not in imported_functions()


def test_the_window_lets_the_bring_back_message_through_to_an_elevated_window():
    """ChangeWindowMessageFilterEx is found by name at run time (Windows 7 and later)."""
    assert b'ChangeWindowMessageFilterEx\0' in EXE.read_bytes()


def test_the_exe_links_no_exception_runtime():
    linked = (BUILD / 'pellwyn.map').read_text(errors='replace')
    found = [name for name in EXCEPTION_RUNTIME if re.search(rf'\b_?{name}\b', linked)]
    assert not found, f'the exception runtime is linked in: {found}; see README, Size'


def test_the_package_holds_the_exe_and_the_readme():
    archive = make_package()['zip']
    version = project_version()
    with zipfile.ZipFile(archive) as z:
        files = sorted(name for name in z.namelist() if not name.endswith('/'))
        assert files == ['PolicyDefinitions/en-US/pellwyn.adml', 'PolicyDefinitions/pellwyn.admx',
                         'PolicyDefinitions/ru-RU/pellwyn.adml', 'README.txt', 'pellwyn.exe']
        assert z.read('pellwyn.exe') == EXE.read_bytes()
        readme = z.read('README.txt').decode('utf-8-sig')
    assert readme.startswith(f'Pellwyn {version}\r\n')
    for needed in ('Windows 7', r'HKEY_CURRENT_USER\Software\pellwyn\Position',
                   r'reg delete HKCU\Software\pellwyn', 'pellwyn.exe /to:*', '%errorlevel%',
                   f'msiexec /i Pellwyn-{version}-win32.msi /qn', 'AllowRemoteRPC'):
        assert needed in readme, needed
    # The exit codes, each with its meaning, as the README gives them.
    codes = re.findall(r'^\| (\d) \| (.+?) \|$', (ROOT / 'README.md').read_text(), re.M)
    assert [code for code, _ in codes] == ['0', '1', '2', '3']
    for code, meaning in codes:
        first_words = ' '.join(meaning.replace('`', '').split()[:3])
        assert re.search(rf'^  {code}  {re.escape(first_words)}', readme, re.M), (code, meaning)
    assert '\n' not in readme.replace('\r\n', '')
