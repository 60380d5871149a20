"""The built exe as a file: its size, what it links, and the release archive."""
import re
import subprocess
import zipfile

from conftest import BUILD, EXE, ROOT

SIZE_LIMIT = 65536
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


def test_the_exe_fits_in_64_kib():
    size = EXE.stat().st_size
    assert size <= SIZE_LIMIT, f'pellwyn.exe is {size} bytes, over {SIZE_LIMIT}'


def test_the_exe_links_no_exception_runtime():
    linked = (BUILD / 'pellwyn.map').read_text(errors='replace')
    found = [name for name in EXCEPTION_RUNTIME if re.search(rf'\b_?{name}\b', linked)]
    assert not found, f'the exception runtime is linked in: {found}; see README, Size'


def test_the_package_holds_the_exe_and_the_readme():
    subprocess.run(['cmake', '--build', '--preset', 'windows', '--target', 'package'],
                   cwd=ROOT, check=True, capture_output=True)
    version = re.search(r'project\(Pellwyn VERSION (\S+)',
                        (ROOT / 'CMakeLists.txt').read_text()).group(1)
    archive = BUILD / f'Pellwyn-{version}-win32.zip'
    with zipfile.ZipFile(archive) as z:
        assert sorted(z.namelist()) == ['README.txt', 'pellwyn.exe']
        assert z.read('pellwyn.exe') == EXE.read_bytes()
        readme = z.read('README.txt').decode('utf-8-sig')
    assert readme.startswith(f'Pellwyn {version}\r\n')
    for needed in ('Windows 7', r'HKEY_CURRENT_USER\Software\pellwyn\Position',
                   r'reg delete HKCU\Software\pellwyn'):
        assert needed in readme
    assert '\n' not in readme.replace('\r\n', '')
