"""For administrators: the Group Policy template and what the release zip
carries; the console, standard input and the one window per session under
Wine, through the project's probes (tests/system/*_probe.cpp), started in
every way a script or a user starts the exe."""
import re
import shlex
import shutil
import subprocess
import time
import xml.etree.ElementTree as ET
import zipfile

import pytest

from conftest import (BUILD, ROOT, WORK, make_package, usage_in_a_box,
                      wait_for)

# --- The administrative template -------------------------------------------

POLICY = ROOT / 'packaging' / 'policy'
ADMX = POLICY / 'pellwyn.admx'
LANGUAGES = ('ru-RU', 'en-US')
NS = 'http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions'
XSD = 'http://www.w3.org/2001/XMLSchema'
XSI = 'http://www.w3.org/2001/XMLSchema-instance'
NAME = re.compile(r'^[A-Za-z_][A-Za-z0-9_.-]*$')
REVISION = re.compile(r'^\d+\.\d+$')
STRING_REF = re.compile(r'^\$\(string\.([^)]+)\)$')
PRESENTATION_REF = re.compile(r'^\$\(presentation\.([^)]+)\)$')
CYRILLIC = re.compile('[\u0400-\u04ff]')

# The children each element may have, in the order the schema gives them.
ADMX_ORDER = ['policyNamespaces', 'supersededAdm', 'annotation', 'resources', 'supportedOn',
              'categories', 'policies']
POLICY_ORDER = ['annotation', 'parentCategory', 'seeAlso', 'keywords', 'supportedOn',
                'enabledValue', 'disabledValue', 'enabledList', 'disabledList', 'elements']
ADML_ORDER = ['displayName', 'description', 'annotation', 'resources']
# Each kind of element and the presentation control that sets it.
CONTROLS = {'text': 'textBox', 'decimal': 'decimalTextBox', 'longDecimal': 'longDecimalTextBox',
            'boolean': 'checkBox', 'enum': 'dropdownList', 'list': 'listBox',
            'multiText': 'multiTextBox'}
CLASSES = {'User', 'Machine', 'Both'}
# What Windows itself reads on the computers that receive: remote calls to the
# terminal services. The one value the template writes outside Software\Policies.
RECEIVING = ('SYSTEM\\CurrentControlSet\\Control\\Terminal Server', 'AllowRemoteRPC', 'REG_DWORD')


# How a list's values are named, as Group Policy writes a <list> with valuePrefix="".
LIST_VALUES = '1, 2, …'


def program_policy():
    """The key path and value names the program reads, from src/settings/Policy.h."""
    header = (ROOT / 'src' / 'settings' / 'Policy.h').read_text()
    strings = {name: value.replace('\\\\', '\\') for name, value in
               re.findall(r'constexpr char16_t (\w+)\[\] = u"([^"]*)";', header)}
    root = re.search(r'constexpr platform::RegKey PolicyRoot = (0x[0-9a-fA-F]+)u?;', header)
    assert root, 'Policy.h declares no PolicyRoot'
    needed = ('PolicyDirectoryKey', 'PolicyServerValue', 'PolicyBaseValue', 'PolicyDiscoveryKey',
              'PolicyWsDiscoveryValue', 'PolicyComputersKey')
    missing = [n for n in needed if n not in strings]
    assert not missing, f'Policy.h lacks {missing}'
    return int(root.group(1), 16), {
        (strings['PolicyDirectoryKey'], strings['PolicyServerValue'], 'REG_SZ'),
        (strings['PolicyDirectoryKey'], strings['PolicyBaseValue'], 'REG_SZ'),
        (strings['PolicyDiscoveryKey'], strings['PolicyWsDiscoveryValue'], 'REG_DWORD'),
        (strings['PolicyComputersKey'], LIST_VALUES, 'REG_SZ'),
    }


def local(element):
    return element.tag.split('}')[-1]


def in_order(parent, order, where):
    """Problems with the children of parent: unknown ones, or out of the schema's order."""
    problems, last = [], -1
    for child in parent:
        name = local(child)
        if name not in order:
            problems.append(f'{where}: unexpected <{name}>')
        elif order.index(name) < last:
            problems.append(f'{where}: <{name}> out of order')
        else:
            last = order.index(name)
    return problems


def root_problems(text, root_name, what):
    """Well-formed, UTF-8, the root element in the policy namespace with the
    schema namespaces declared, revision and schemaVersion."""
    problems = []
    if not text.startswith('<?xml version="1.0" encoding="utf-8"?>'):
        problems.append(f'{what}: no UTF-8 XML declaration')
    try:
        root = ET.fromstring(text.encode('utf-8'))
    except ET.ParseError as error:
        return None, [f'{what}: not well-formed: {error}']
    if root.tag != f'{{{NS}}}{root_name}':
        problems.append(f'{what}: root is {root.tag}, not {root_name} in {NS}')
    for prefix, uri in (('xsd', XSD), ('xsi', XSI)):
        if f'xmlns:{prefix}="{uri}"' not in text:
            problems.append(f'{what}: xmlns:{prefix} not declared')
    for attribute in ('revision', 'schemaVersion'):
        if not REVISION.match(root.get(attribute, '')):
            problems.append(f'{what}: {attribute} missing or not N.N')
    other = [e.tag for e in root.iter() if not e.tag.startswith(f'{{{NS}}}')]
    if other:
        problems.append(f'{what}: elements outside the namespace: {other}')
    return root, problems


def admx_problems(root):
    q = lambda name: f'{{{NS}}}{name}'   # noqa: E731
    problems = in_order(root, ADMX_ORDER, 'policyDefinitions')
    namespaces = root.find(q('policyNamespaces'))
    targets = namespaces.findall(q('target')) if namespaces is not None else []
    if len(targets) != 1 or not all(targets[0].get(a) for a in ('prefix', 'namespace')):
        problems.append('policyNamespaces: needs exactly one target with prefix and namespace')
    resources = root.find(q('resources'))
    if resources is None or not REVISION.match(resources.get('minRequiredRevision', '')):
        problems.append('resources: minRequiredRevision missing or not N.N')

    def names(path, what):
        found = [e.get('name') for e in root.iterfind(path)]
        for name in found:
            if not name or not NAME.match(name):
                problems.append(f'{what} name {name!r} is not a name')
        repeated = {n for n in found if found.count(n) > 1}
        if repeated:
            problems.append(f'{what} names repeated: {sorted(repeated)}')
        return set(found)

    supported = names(f'{q("supportedOn")}/{q("definitions")}/{q("definition")}', 'supportedOn')
    categories = names(f'{q("categories")}/{q("category")}', 'category')
    names(f'{q("policies")}/{q("policy")}', 'policy')
    for category in root.iterfind(f'{q("categories")}/{q("category")}'):
        parent = category.find(q('parentCategory'))
        if parent is not None and parent.get('ref') not in categories:
            problems.append(f'category {category.get("name")}: parent {parent.get("ref")} unknown')

    for policy in root.iterfind(f'{q("policies")}/{q("policy")}'):
        name = policy.get('name')
        problems += in_order(policy, POLICY_ORDER, f'policy {name}')
        if policy.get('class') not in CLASSES:
            problems.append(f'policy {name}: class {policy.get("class")!r}')
        for attribute in ('displayName', 'explainText'):
            if not STRING_REF.match(policy.get(attribute, '')):
                problems.append(f'policy {name}: {attribute} is not $(string.X)')
        key = policy.get('key', '')
        if not key.lower().startswith('software\\policies\\') and \
                (key, policy.get('valueName')) != RECEIVING[:2]:
            problems.append(f'policy {name}: key {key!r} is not under Software\\Policies')
        parent = policy.find(q('parentCategory'))
        if parent is None or parent.get('ref') not in categories:
            problems.append(f'policy {name}: parentCategory missing or unknown')
        on = policy.find(q('supportedOn'))
        if on is None or on.get('ref') not in supported:
            problems.append(f'policy {name}: supportedOn missing or unknown')
        for state in ('enabledValue', 'disabledValue'):
            value = policy.find(q(state))
            if value is not None:
                if not policy.get('valueName'):
                    problems.append(f'policy {name}: {state} without the policy\'s valueName')
                if len(value) != 1 or local(value[0]) not in ('decimal', 'string', 'delete'):
                    problems.append(f'policy {name}: {state} is not one decimal, string or delete')
        elements = policy.find(q('elements'))
        ids = [e.get('id') for e in elements] if elements is not None else []
        if len(ids) != len(set(ids)):
            problems.append(f'policy {name}: element ids repeated')
        for element in (elements if elements is not None else []):
            if local(element) not in CONTROLS:
                problems.append(f'policy {name}: unknown element <{local(element)}>')
            if not element.get('id') or not NAME.match(element.get('id')):
                problems.append(f'policy {name}: an element without an id')
            if local(element) != 'list' and not element.get('valueName'):
                problems.append(f'policy {name}: element {element.get("id")} has no valueName')
            if local(element) == 'text' and int(element.get('maxLength', '1023')) > 1023:
                problems.append(f'policy {name}: element {element.get("id")} maxLength over 1023')
        has_presentation = policy.get('presentation') is not None
        if ids and not PRESENTATION_REF.match(policy.get('presentation', '')):
            problems.append(f'policy {name}: elements without a $(presentation.X)')
        if has_presentation and not ids:
            problems.append(f'policy {name}: a presentation without elements')
    return problems


def adml_problems(admx, adml, language):
    """What the ADML of language lacks for the ADMX, and its own faults."""
    q = lambda name: f'{{{NS}}}{name}'   # noqa: E731
    problems = in_order(adml, ADML_ORDER, f'{language}: policyDefinitionResources')
    strings = [s.get('id') for s in adml.iterfind(f'.//{q("stringTable")}/{q("string")}')]
    presentations = {p.get('id'): p for p in
                     adml.iterfind(f'.//{q("presentationTable")}/{q("presentation")}')}
    for table, found in (('string', strings),
                         ('presentation', [p.get('id') for p in
                                           adml.iterfind(f'.//{q("presentation")}')])):
        repeated = {i for i in found if found.count(i) > 1}
        if repeated:
            problems.append(f'{language}: {table} ids repeated: {sorted(repeated)}')
    for element in admx.iter():
        for attribute, value in element.attrib.items():
            named = STRING_REF.match(value)
            if named and named.group(1) not in strings:
                problems.append(f'{language}: no string {named.group(1)}')
            named = PRESENTATION_REF.match(value)
            if named and named.group(1) not in presentations:
                problems.append(f'{language}: no presentation {named.group(1)}')
    for policy in admx.iterfind(f'.//{q("policies")}/{q("policy")}'):
        named = PRESENTATION_REF.match(policy.get('presentation', ''))
        if not named or named.group(1) not in presentations:
            continue
        elements = {e.get('id'): local(e) for e in policy.find(q('elements'))}
        controls = [c for c in presentations[named.group(1)] if c.get('refId') is not None]
        for control in controls:
            kind = elements.get(control.get('refId'))
            if kind is None:
                problems.append(f'{language}: control refId {control.get("refId")} names no '
                                f'element of policy {policy.get("name")}')
            elif CONTROLS[kind] != local(control):
                problems.append(f'{language}: <{local(control)}> for a <{kind}> element')
            if local(control) in ('textBox', 'decimalTextBox', 'multiTextBox') and \
                    not (control.findtext(q('label')) or '').strip():
                problems.append(f'{language}: {control.get("refId")} has no label')
        shown = [c.get('refId') for c in controls]
        for element_id in elements:
            if shown.count(element_id) != 1:
                problems.append(f'{language}: element {element_id} shown {shown.count(element_id)}'
                                ' times')
    return problems


def registry_values(admx):
    """(key, value name, type) of every value the ADMX writes."""
    q = lambda name: f'{{{NS}}}{name}'   # noqa: E731
    values = set()
    for policy in admx.iterfind(f'.//{q("policies")}/{q("policy")}'):
        key = policy.get('key')
        if policy.get('valueName'):
            kinds = {local(v[0]) for s in ('enabledValue', 'disabledValue')
                     for v in [policy.find(q(s))] if v is not None and len(v)}
            values.add((key, policy.get('valueName'),
                        'REG_DWORD' if kinds <= {'decimal'} else 'REG_SZ'))
        elements = policy.find(q('elements'))
        for element in (elements if elements is not None else []):
            kind = {'text': 'REG_SZ', 'decimal': 'REG_DWORD', 'boolean': 'REG_DWORD',
                    'multiText': 'REG_MULTI_SZ'}.get(local(element), local(element))
            name = element.get('valueName')
            if local(element) == 'list':
                # Without a prefix the values are 1, 2, …; with one, PREFIX1, PREFIX2, …
                prefix = element.get('valuePrefix')
                name = LIST_VALUES if prefix == '' else f'{prefix}1, {prefix}2, …'
                kind = 'REG_SZ'
            values.add((element.get('key', key), name, kind))
    return values


def template_problems(admx_text, adml_texts):
    admx, problems = root_problems(admx_text, 'policyDefinitions', 'pellwyn.admx')
    if admx is None:
        return problems
    problems += admx_problems(admx)
    for language, text in adml_texts.items():
        adml, found = root_problems(text, 'policyDefinitionResources', f'{language} pellwyn.adml')
        problems += found
        if adml is not None:
            problems += adml_problems(admx, adml, language)
    root, wanted = program_policy()
    if root != 0x80000002:
        problems.append('Policy.h: the policy is not read from HKEY_LOCAL_MACHINE')
    if {p.get('class') for p in admx.iter(f'{{{NS}}}policy')} != {'Machine'}:
        problems.append('pellwyn.admx: the policies are not all of class Machine')
    written = registry_values(admx)
    wanted = wanted | {RECEIVING}
    if written != wanted:
        problems.append(f'registry values: the template writes {sorted(written - wanted)} '
                        f'that the program does not read, and not {sorted(wanted - written)}')
    return problems


def template_texts():
    return ADMX.read_text(encoding='utf-8'), {
        language: (POLICY / language / 'pellwyn.adml').read_text(encoding='utf-8')
        for language in LANGUAGES}


def test_the_templates_follow_the_schemas_rules_and_set_what_the_program_reads():
    admx, adml = template_texts()
    assert template_problems(admx, adml) == []


# A fault in a template, and what the check says of it.
@pytest.mark.parametrize('file, old, new, problem', [
    pytest.param('admx', '</policies>', '</policie>', 'not well-formed', id='not-well-formed'),
    pytest.param('admx', '2006/07/PolicyDefinitions"', '2006/08/PolicyDefinitions"',
                 'root is', id='wrong-namespace'),
    pytest.param('ru-RU', 'revision="1.0"', 'revision="1"', 'revision missing', id='bad-revision'),
    pytest.param('en-US', '<string id="WSDiscovery_Help">', '<string id="WSDiscoveryHelp">',
                 'en-US: no string WSDiscovery_Help', id='string-missing'),
    pytest.param('ru-RU', '<presentation id="Directory">', '<presentation id="Dir">',
                 'ru-RU: no presentation Directory', id='presentation-missing'),
    pytest.param('ru-RU', '<textBox refId="DirectoryBase">', '<textBox refId="Base">',
                 'refId Base names no element', id='refid-unknown'),
    pytest.param('admx', '<text id="DirectoryBase"', '<text id="DirectoryServer"',
                 'element ids repeated', id='element-ids-repeated'),
    pytest.param('admx', 'valueName="Server"', 'valueName="Host"', 'registry values',
                 id='value-name-not-read'),
    pytest.param('admx', 'key="Software\\Policies\\pellwyn\\Discovery"',
                 'key="Software\\pellwyn\\Discovery"', 'not under Software\\Policies',
                 id='key-outside-policies'),
    pytest.param('admx', '<decimal value="0" />', '<string>0</string>', 'registry values',
                 id='dword-written-as-text'),
    pytest.param('admx', '<supportedOn ref="SUPPORTED_Windows7" />\n      <elements>',
                 '<supportedOn ref="SUPPORTED_Windows8" />\n      <elements>',
                 'supportedOn missing or unknown', id='supported-on-unknown'),
    pytest.param('admx', '<parentCategory ref="Pellwyn" />\n      <supportedOn',
                 '<supportedOn ref="SUPPORTED_Windows7" />\n      <parentCategory ref="Pellwyn" />'
                 '\n      <supportedOn', 'out of order', id='children-out-of-order'),
    pytest.param('admx', 'class="Machine"', 'class="Computer"', "class 'Computer'",
                 id='unknown-class'),
    pytest.param('admx', 'valueName="AllowRemoteRPC"', 'valueName="AllowRemoteRpc1"',
                 'not under Software\\Policies', id='receiving-value-misnamed'),
    pytest.param('admx', 'key="SYSTEM\\CurrentControlSet\\Control\\Terminal Server"',
                 'key="Software\\Policies\\Terminal Server"', 'registry values',
                 id='receiving-key-elsewhere'),
    pytest.param('admx', 'valuePrefix=""', 'valuePrefix="Computer"', 'registry values',
                 id='list-values-prefixed'),
    pytest.param('admx', '<list id="ComputersList" key="Software\\Policies\\pellwyn\\Computers"',
                 '<list id="ComputersList" key="Software\\Policies\\pellwyn\\Names"',
                 'registry values', id='list-under-another-key'),
    pytest.param('en-US', '<listBox refId="ComputersList">Computers (name, DNS name or IPv4 address):'
                 '</listBox>', '<textBox refId="ComputersList"><label>Computers:</label></textBox>',
                 '<textBox> for a <list> element', id='list-shown-as-text'),
])
def test_the_template_check_finds_each_fault(file, old, new, problem):
    admx, adml = template_texts()
    if file == 'admx':
        assert old in admx
        admx = admx.replace(old, new, 1)
    else:
        assert old in adml[file]
        adml[file] = adml[file].replace(old, new, 1)
    problems = template_problems(admx, adml)
    assert any(problem in p for p in problems), problems


def test_each_language_says_it_in_its_own_language_and_names_the_registry_values():
    _, wanted = program_policy()
    for language in LANGUAGES:
        adml = ET.parse(POLICY / language / 'pellwyn.adml').getroot()
        texts = {s.get('id'): s.text or '' for s in adml.iter(f'{{{NS}}}string')}
        texts.update({f'label {c.get("refId")}': c.findtext(f'{{{NS}}}label') or ''
                      for c in adml.iter(f'{{{NS}}}textBox')})
        for string_id, text in texts.items():
            if string_id == 'Pellwyn':
                continue
            assert bool(CYRILLIC.search(text)) == (language == 'ru-RU'), (language, string_id)
        explained = texts['Directory_Help'] + texts['WSDiscovery_Help'] + \
            texts['AllowRemoteRPC_Help'] + texts['Computers_Help']
        for key, value, kind in wanted | {RECEIVING}:
            for needed in ('HKEY_LOCAL_MACHINE\\' + key, value, kind):
                assert needed in explained, (language, needed)


# --- The release zip ---------------------------------------------------------

def test_the_release_zip_carries_the_templates_in_their_folders_and_says_where_they_go():
    with zipfile.ZipFile(make_package()['zip']) as z:
        names = set(z.namelist())
        for path in ('PolicyDefinitions/pellwyn.admx', 'PolicyDefinitions/ru-RU/pellwyn.adml',
                     'PolicyDefinitions/en-US/pellwyn.adml'):
            assert path in names, sorted(names)
            source = POLICY / path.removeprefix('PolicyDefinitions/')
            assert z.read(path) == source.read_bytes(), path
        readme = z.read('README.txt').decode('utf-8-sig')
    _, wanted = program_policy()
    for needed in ('C:\\Windows\\PolicyDefinitions',
                   '\\\\<domain>\\SYSVOL\\<domain>\\Policies\\PolicyDefinitions',
                   'ru-RU\\pellwyn.adml', 'en-US\\pellwyn.adml',
                   *{'HKEY_LOCAL_MACHINE\\' + key for key, _, _ in wanted},
                   *{f'{value} ({kind})' for _, value, kind in wanted}):
        assert needed in readme, needed


# --- The console and standard input under Wine -------------------------------

PROBES = ['console_probe.exe', 'script_probe.exe', 'console_host.exe', 'one_window_probe.exe']
OEM = 'cp866'   # the console's code page under LC_ALL=ru_RU.UTF-8
REPORT = ['FAIL-B', 'Доставлено: 2 из 3, не доставлено: 1.']


@pytest.fixture
def here(desktop, request):
    """A folder of the test's own with the probes."""
    folder = WORK / 'runs' / request.node.name.replace('/', '_')
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for probe in PROBES:
        shutil.copy(BUILD / 'tests' / 'system' / probe, folder / probe)
    yield folder
    desktop.screenshot(request.node.name.replace('/', '_'))


def run(desktop, folder, command, stdin=None, timeout=60):
    """Runs command in folder; its exit code and what it wrote to its standard
    output. What it wrote to its standard error goes to stderr.bin."""
    out = folder / 'stdout.bin'
    source = open(folder / stdin, 'rb') if stdin else subprocess.DEVNULL
    try:
        with open(out, 'wb') as sink, open(folder / 'stderr.bin', 'wb') as errors:
            code = subprocess.run([*desktop.wrap, *command], env=desktop.env, cwd=folder,
                                  stdin=source, stdout=sink, stderr=errors,
                                  timeout=timeout).returncode
    finally:
        if stdin:
            source.close()
    return code, out.read_bytes()


def lines(text):
    """The lines printed, without the blanks and CRs a console leaves at their ends."""
    return [line.rstrip() for line in text.split('\n') if line.strip()]


def started(desktop, folder, way, args, stdin=None):
    """Starts a probe the way a user or a script would. Its exit code and the
    text it printed, as the way shows it.
      wine      wine PROBE ARGS, no console; standard input from the file stdin
      cmd       cmd /c, whose console the probe is attached to from the start;
                standard input piped from the file through "type"
      host      a host with a console the probe is not attached to, as
                cmd.exe on Windows leaves a window program; stdin as its handle
      terminal  under a pseudo-terminal, which Wine gives the probe as its console
    """
    if way == 'wine':
        code, out = run(desktop, folder, ['wine', *args], stdin=stdin)
        return code, out.decode(OEM)
    if way == 'cmd':
        command = subprocess.list2cmdline(args)
        if stdin:
            command = f'type {stdin} | {command}'
        code, out = run(desktop, folder, ['wine', 'cmd', '/c', f'{command} & echo %errorlevel%'])
        printed = lines(out.decode(OEM))
        return int(printed[-1]), '\n'.join(printed[:-1])
    if way == 'host':
        run(desktop, folder, ['wine', 'console_host.exe', 'host.txt', stdin or '-', 'console',
                              *args])
        report = (folder / 'host.txt').read_text(encoding='utf-8')
        first, _, rows = report.partition('\n')
        return int(first.split()[1]), rows
    if way == 'terminal':
        code, out = run(desktop, folder, ['script', '-qec', shlex.join(['wine', *args]),
                                          '/dev/null'])
        escapes = r'\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07'
        text = re.sub(escapes, '', out.decode('utf-8', 'replace'))
        return code, text
    raise ValueError(way)


# Attached: the probe has a console (error 5 counts). Printed: how the lines
# come out each way. An emoji is two units that the console's code page
# lacks; Wine's pseudo-terminal console shows each half of the pair as U+FFFD.
# No word has a blank: Wine passes the quotes of a cmd /c line escaped.
@pytest.mark.parametrize('way, attached, printed', [
    ('wine', False, ['Привет,мир', '??']),
    ('cmd', True, ['Привет,мир', '??']),
    ('host', True, ['Привет,мир', '🙂']),
    ('terminal', True, ['Привет,мир', '\ufffd\ufffd']),
])
def test_a_line_reaches_the_console_or_the_redirected_output(desktop, here, way, attached,
                                                               printed):
    code, text = started(desktop, here, way, ['console_probe.exe', 'print', 'Привет,мир', '🙂'])
    assert code == (10 if attached else 20), (code, text)
    assert lines(text) == printed


@pytest.mark.parametrize('way, stdin, most, state, read', [
    pytest.param('wine', 'small.bin', 100, 1, 'small', id='file'),
    pytest.param('cmd', 'small.bin', 100, 1, 'small', id='pipe'),
    pytest.param('host', 'small.bin', 100, 1, 'small', id='handle-from-a-host'),
    pytest.param('cmd', 'large.bin', 300000, 1, 'large', id='pipe-of-many-reads'),
    pytest.param('wine', 'small.bin', 6, 1, 'small', id='exactly-the-bound'),
    pytest.param('wine', 'small.bin', 5, 2, 'bound+1', id='one-byte-past-the-bound'),
    pytest.param('cmd', 'large.bin', 70000, 2, 'bound+1', id='pipe-past-the-bound'),
    pytest.param('wine', None, 100, 0, '', id='dev-null'),
    pytest.param('cmd', None, 100, 0, '', id='no-redirection'),
    pytest.param('terminal', None, 100, 0, '', id='a-terminal-is-not-read'),
])
def test_standard_input_is_read_whole_within_its_bound(desktop, here, way, stdin, most, state,
                                                        read):
    small = 'Обед\r\n'.encode('cp866')
    large = b'Lunch at 13:00, room 4.\r\n' * 10000   # Wine's type is for text only
    (here / 'small.bin').write_bytes(small)
    (here / 'large.bin').write_bytes(large)
    code, text = started(desktop, here, way, ['console_probe.exe', 'input', str(most)], stdin)
    expected = {'small': small, 'large': large, '': b''}.get(read)
    if read == 'bound+1':
        expected = (small if stdin == 'small.bin' else large)[:most + 1]
    assert code == state, text
    assert lines(text) == [f'{state} {expected.hex()}'.rstrip()]


# --- A start from a script, end to end --------------------------------------

TEXT = 'Обед в 13:00 🙂\r\nвторая строка'


@pytest.mark.parametrize('way', ['wine', 'cmd', 'host', 'terminal'])
def test_a_send_with_one_failure_prints_that_name_and_exits_1(desktop, here, way):
    code, text = started(desktop, here, way, ['script_probe.exe', '/to:A,FAIL-B,c', '/to:a',
                                              'Привет,', 'мир'])
    assert code == 1, text
    assert lines(text) == REPORT
    assert (here / 'delivered.bin').read_bytes() == 'Привет, мир'.encode('utf-16-le')


def test_every_computer_and_named_ones_each_once(desktop, here):
    code, text = started(desktop, here, 'cmd', ['script_probe.exe', '/to:зал,*', 'Обед'])
    assert code == 0, text
    assert lines(text) == ['Доставлено: 2 из 2.']


def test_the_usage_is_printed_or_shown_in_a_box(desktop, here):
    code, text = started(desktop, here, 'cmd', ['script_probe.exe', '/?'])
    assert code == 0
    assert lines(text)[0] == 'Pellwyn: отправка сообщения на компьютеры сети.'
    assert '2 - ошибка в командной строке: ничего не отправлено.' in lines(text)

    # No console and no standard output: the usage comes in a box.
    assert usage_in_a_box(desktop, here, 'script_probe.exe', desktop.env).startswith('exit 0\n')


@pytest.mark.parametrize('args, stdin, mistake', [
    pytest.param(['/cp:866', 'Привет'], None, 'Не указаны получатели', id='no-to'),
    pytest.param(['/to:', 'hi'], None, 'Пустое имя компьютера в ключе "/to:"', id='empty-option'),
    pytest.param(['/to:A,,B', 'hi'], None, 'Пустое имя компьютера в ключе "/to:A,,B"',
                 id='empty-name'),
    pytest.param(['/to:A', '/x', 'hi'], None, 'Неизвестный ключ "/x"', id='unknown-option'),
    pytest.param(['/to:A'], None, 'Нет текста сообщения', id='no-text-no-input'),
    pytest.param(['/to:A'], 'empty.txt', 'Текст сообщения пуст.', id='empty-input'),
    pytest.param(['/to:A'], 'long.txt', 'Текст сообщения длиннее 65 000 знаков.',
                 id='input-too-long'),
    pytest.param(['/to:A'], 'huge.txt', 'Текст сообщения длиннее 65 000 знаков.',
                 id='input-past-the-bound'),
])
def test_each_wrong_command_line_exits_2_and_sends_nothing(desktop, here, args, stdin, mistake):
    (here / 'empty.txt').write_bytes(b'')
    (here / 'long.txt').write_bytes(b'a' * 65001)
    (here / 'huge.txt').write_bytes(b'a' * 400000)
    code, text = started(desktop, here, 'wine', ['script_probe.exe', *args], stdin)
    assert code == 2, text
    assert lines(text) == []   # not on the standard output
    printed = lines((here / 'stderr.bin').read_bytes().decode(OEM))
    assert len(printed) == 2 and printed[0].startswith(mistake), printed
    assert printed[1] == 'Справка: pellwyn.exe /?'
    assert not (here / 'delivered.bin').exists()


@pytest.mark.parametrize('way, data, text', [
    pytest.param('cmd', (TEXT + '\r\n').encode('utf-8'), TEXT, id='utf-8-through-a-pipe'),
    pytest.param('wine', ('\ufeff' + TEXT + '\n').encode('utf-8'), TEXT, id='utf-8-with-its-mark'),
    pytest.param('host', ('\ufeff' + TEXT + '\r\n').encode('utf-16-le'), TEXT,
                 id='utf-16-le-from-a-host'),
    pytest.param('wine', ('\ufeff' + TEXT).encode('utf-16-be'), TEXT, id='utf-16-be'),
    pytest.param('cmd', 'Обед в 13:00\r\n'.encode('cp866'), 'Обед в 13:00',
                 id='the-consoles-code-page'),
    pytest.param('wine', ('\ufeff' + '€' * 65000 + '\r\n').encode('utf-8'), '€' * 65000,
                 id='the-longest-in-the-widest-encoding'),
])
def test_the_text_from_standard_input_arrives_exactly(desktop, here, way, data, text):
    (here / 'notice.txt').write_bytes(data)
    code, printed = started(desktop, here, way, ['script_probe.exe', '/to:A'], 'notice.txt')
    assert code == 0, printed
    assert lines(printed) == ['Доставлено: 1 из 1.']
    assert (here / 'delivered.bin').read_bytes() == text.encode('utf-16-le')


# --- One window per session ---------------------------------------------------

class Probe:
    """One running one_window_probe.exe."""

    def __init__(self, desktop, folder, *args):
        self.process = subprocess.Popen([*desktop.wrap, 'wine', 'one_window_probe.exe', *args],
                                        env=desktop.env, cwd=folder, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)


def windows(desktop, title=None):
    return [w for w in desktop.inspect('window')['windows']
            if w['text'].startswith('one window ') and (title is None or w['text'] == title)]


@pytest.fixture
def probes(desktop, here):
    started_probes = []

    def start(*args):
        probe = Probe(desktop, here, *args)
        started_probes.append(probe)
        return probe

    yield start
    for probe in started_probes:
        if probe.process.poll() is None:
            probe.process.kill()
            probe.process.wait(timeout=10)
    wait_for(lambda: not windows(desktop), what='the probes\' windows to go')


@pytest.mark.parametrize('second', ['pellwyn', 'PELLWYN'])
def test_a_second_start_brings_the_hidden_window_back_and_ends(desktop, probes, second):
    first = probes('pellwyn')
    window = wait_for(lambda: windows(desktop, 'one window pellwyn'), what='the first window')[0]
    assert not window['visible']

    again = probes(second)
    assert again.process.wait(timeout=30) == 7
    shown = wait_for(lambda: [w for w in windows(desktop) if w['visible']], what='the window back')
    assert [w['hwnd'] for w in shown] == [window['hwnd']]
    assert wait_for(lambda: windows(desktop)[0]['foreground'], what='the foreground')
    assert len(windows(desktop)) == 1 and first.process.poll() is None


def test_a_second_start_waits_for_the_first_ones_window(desktop, probes):
    first = probes('pellwyn', '2500')
    time.sleep(0.5)   # the first has claimed the name, its window is yet to come
    assert not windows(desktop)
    again = probes('pellwyn')
    assert again.process.wait(timeout=30) == 7
    shown = wait_for(lambda: [w for w in windows(desktop) if w['visible']], what='the window back')
    assert len(shown) == 1 and len(windows(desktop)) == 1 and first.process.poll() is None


def test_a_copy_under_another_name_has_its_own_window(desktop, probes):
    probes('pellwyn')
    wait_for(lambda: windows(desktop, 'one window pellwyn'), what='the first window')
    other = probes('other')
    wait_for(lambda: windows(desktop, 'one window other'), what='the other window')
    assert other.process.poll() is None and len(windows(desktop)) == 2


def test_a_start_while_the_first_is_closing_opens_its_own_window(desktop, probes):
    first = probes('pellwyn', '0', '2000')
    window = wait_for(lambda: windows(desktop), what='the first window')[0]
    desktop.inspect('post', window['hwnd'], 16, 0, 0)   # WM_CLOSE; the process stays 2 s
    wait_for(lambda: not windows(desktop), what='the first window to close')
    assert first.process.poll() is None
    again = probes('pellwyn')
    wait_for(lambda: windows(desktop), timeout=30, what='the second start\'s own window')
    assert first.process.poll() is not None and again.process.poll() is None


def test_a_start_after_the_first_ended_opens_its_own_window(desktop, probes):
    first = probes('pellwyn')
    wait_for(lambda: windows(desktop), what='the first window')
    first.process.kill()
    first.process.wait(timeout=10)
    wait_for(lambda: not windows(desktop), what='the first window to go')
    again = probes('pellwyn')
    wait_for(lambda: windows(desktop), what='the second start\'s own window')
    assert again.process.poll() is None


def test_a_first_start_without_a_window_holds_a_second_one_only_for_the_wait(desktop, probes):
    probes('pellwyn', '60000')
    time.sleep(0.5)
    began = time.monotonic()
    again = probes('pellwyn')
    # In doubt the second opens a window of its own, after the wait.
    shown = wait_for(lambda: windows(desktop), timeout=40, what='the second start\'s window')
    assert time.monotonic() - began >= 9
    assert len(shown) == 1 and again.process.poll() is None
