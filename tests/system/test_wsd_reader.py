"""The WS-Discovery readers on Windows' own XmlLite (under Wine), over
real-shaped and hostile messages: the same answers as on the native reader."""
import json

import pytest

from conftest import BUILD, WORK

READER = BUILD / 'tests' / 'system' / 'wsd_reader.exe'
ID = 'urn:uuid:1c2d3e4f-5a6b-4c7d-8e9f-a0b1c2d3e4f5'
EP = 'urn:uuid:11111111-2222-4333-8444-555555555555'
HERE = 'http://10.77.0.11:5357/11111111/'
NS = ('xmlns:soap="http://www.w3.org/2003/05/soap-envelope" '
      'xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
      'xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery" '
      'xmlns:wsdp="http://schemas.xmlsoap.org/ws/2006/02/devprof" '
      'xmlns:wsx="http://schemas.xmlsoap.org/ws/2004/09/mex" '
      'xmlns:pub="http://schemas.microsoft.com/windows/pub/2005/07"')
DECL = '<?xml version="1.0" encoding="utf-8"?>'
LAUGHS = ('<!DOCTYPE soap:Envelope [<!ENTITY a "aaaaaaaaaa">'
          + ''.join(f'<!ENTITY {chr(98 + i)} "{("&" + chr(97 + i) + ";") * 10}">' for i in range(8))
          + ']>')


def match(endpoint=EP, xaddrs=HERE, types='wsdp:Device pub:Computer', attrs='',
          element='ProbeMatch'):
    return (f'<wsd:{element}{attrs}><wsa:EndpointReference><wsa:Address>{endpoint}</wsa:Address>'
            f'</wsa:EndpointReference><wsd:Types>{types}</wsd:Types>'
            + (f'<wsd:XAddrs>{xaddrs}</wsd:XAddrs>' if xaddrs else '') + f'</wsd:{element}>')


def matches(body, relates=ID, prolog=DECL, kind='ProbeMatches'):
    return (f'{prolog}<soap:Envelope {NS}><soap:Header><wsa:Action>'
            f'http://schemas.xmlsoap.org/ws/2005/04/discovery/{kind}</wsa:Action>'
            f'<wsa:RelatesTo>{relates}</wsa:RelatesTo></soap:Header><soap:Body>'
            f'<wsd:{kind}>{body}</wsd:{kind}></soap:Body></soap:Envelope>')


def metadata(computer, prolog=DECL, pad=0):
    return (f'{prolog}<soap:Envelope {NS}>{" " * pad}<soap:Body><wsx:Metadata>'
            '<wsx:MetadataSection Dialect="http://schemas.xmlsoap.org/ws/2006/02/devprof/Relationship">'
            '<wsdp:Relationship Type="http://schemas.xmlsoap.org/ws/2006/02/devprof/host"><wsdp:Host>'
            f'<pub:Computer>{computer}</pub:Computer></wsdp:Host></wsdp:Relationship>'
            '</wsx:MetadataSection></wsx:Metadata></soap:Body></soap:Envelope>')


def nested(depth):
    return matches('<wsd:X>' * depth + match() + '</wsd:X>' * depth)


def found(endpoint=EP, computer=True, port=5357, path='/11111111/', xaddrs=True):
    """A match as the reader gives it; port None when no XAddr names the sender."""
    m = {'endpoint': endpoint, 'computer': computer, 'xaddrs': xaddrs}
    if port is not None:
        m.update(port=port, path=path)
    return m


def answer(*found_matches, kind='probe', relates=ID):
    return {'kind': kind, 'relates_to': relates, 'matches': list(found_matches)}


NOTHING = {'kind': 'none', 'relates_to': '', 'matches': []}
MATCH_CASES = {
    'computer': (matches(match()).encode(), answer(found())),
    'foreign-relates-to': (matches(match(), relates='urn:uuid:0').encode(),
                           answer(found(), relates='urn:uuid:0')),
    'printer': (matches(match(types='wsdp:Device')).encode(), answer(found(computer=False))),
    'pub-rebound': (matches(match(attrs=' xmlns:pub="urn:other"')).encode(),
                    answer(found(computer=False))),
    'default-namespace': (matches(match(types='Computer', attrs=(
        ' xmlns="http://schemas.microsoft.com/windows/pub/2005/07"'))).encode(), answer(found())),
    'other-host': (matches(match(xaddrs='http://10.77.0.12:5357/x')).encode(),
                   answer(found(port=None))),
    'no-xaddrs': (matches(match(xaddrs='')).encode(), answer(found(port=None, xaddrs=False))),
    'resolve-matches': (matches(match(element='ResolveMatch'), kind='ResolveMatches').encode(),
                        answer(found(), kind='resolve')),
    'resolve-match-in-probe-matches': (matches(match(element='ResolveMatch')).encode(), NOTHING),
    'entities': (matches(match(endpoint='urn:uuid:&#x61;&amp;b')).encode(),
                 answer(found(endpoint='urn:uuid:a&b'))),
    'dtd': (matches(match(), relates='&x;', prolog=DECL + f'<!DOCTYPE soap:Envelope [<!ENTITY x "{ID}">]>').encode(), NOTHING),
    'billion-laughs': (matches(match(), relates='&i;', prolog=DECL + LAUGHS).encode(), NOTHING),
    'deep-nesting': (nested(5000).encode(), NOTHING),
    'long-text': (matches(match(xaddrs=HERE + 'x' * 5000)).encode(), NOTHING),
    'utf-16': (b'\xff\xfe' + matches(match(), prolog='<?xml version="1.0" encoding="utf-16"?>')
               .encode('utf-16-le'), answer(found())),
    'truncated': (matches(match()).encode()[:700], NOTHING),
    'too-large': (matches(match(), prolog=DECL + ' ' * 32768).encode(), NOTHING),
}
NAME_CASES = {
    'domain': (metadata('ACCOUNTS/Domain:CORP'), 'ACCOUNTS'),
    'workgroup': (metadata('RECEPTION\\Workgroup:WORKGROUP'), 'RECEPTION'),
    'not-joined-cyrillic': (metadata('БУХГАЛТЕРИЯ\\NotJoined'), 'БУХГАЛТЕРИЯ'),
    # Wine 8's reader turns a character reference to a tab into a space.
    'controls': (metadata(' PC&#x7F;1&#x85;2\n/Domain:D'), 'PC12'),
    'empty': (metadata('/Domain:D'), ''),
    'dtd': (metadata('&n;', prolog=DECL + '<!DOCTYPE x [<!ENTITY n "EVIL">]>'), ''),
    'largest-accepted': (metadata('PC\\NotJoined', pad=256 * 1024 - len(metadata('PC\\NotJoined'))),
                         'PC'),
    'too-large': (metadata('PC\\NotJoined', pad=256 * 1024 + 1 - len(metadata('PC\\NotJoined'))),
                  ''),
}


def read(desktop, what, data, name):
    folder = WORK / 'wsd-reader'
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / f'{what}-{name}.xml'
    path.write_bytes(data)
    return json.loads(desktop.wine(READER, what, path))


WINE_DIFFERS = {
    'pub-rebound': "Wine 8's reader gives a redeclared prefix the value of its first declaration",
}


@pytest.mark.parametrize('name', [
    pytest.param(n, marks=pytest.mark.xfail(reason=WINE_DIFFERS[n], strict=True))
    if n in WINE_DIFFERS else n for n in MATCH_CASES])
def test_matches_on_xmllite(desktop, name):
    data, expected = MATCH_CASES[name]
    assert read(desktop, 'matches', data, name) == expected


@pytest.mark.parametrize('name', NAME_CASES)
def test_names_on_xmllite(desktop, name):
    text, computer = NAME_CASES[name]
    assert read(desktop, 'name', text.encode(), name)['name'] == computer
