#!/usr/bin/env python3
"""One simulated computer's publication service inside its network namespace:
WS-Discovery on UDP 3702 and its metadata over HTTP on port 5357.

    wsd_responder.py ADDRESS CONFIG.json LOG.jsonl

The configuration says what the computer is and how it misbehaves; the log
gets one JSON object a line: "ready", each probe, each resolve and each
request received.

    computer    its pub:Computer text; null for a printer
    style       "windows" (XAddrs in its ProbeMatches) or "wsdd" (none there: it
                gives them only in the ResolveMatches for its endpoint)
    resolve     "answer" (for its endpoint), "silent", or "greedy" (every
                Resolve, with its own endpoint, as some publishers do)
    udp         "normal", "silent", "junk", "big", "wrong-relates", or "flood"
                (datagrams of hundreds of ProbeMatches, each a new endpoint with
                an XAddr of its own address; "endpoints" of them in all)
    http        "normal", "stall", "redirect", "huge"; a flood's endpoints are
                named FLOOD-n"""
import json
import re
import socket
import struct
import sys
import threading
import time
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

GROUP = '239.255.255.250'
NS = ('xmlns:soap="http://www.w3.org/2003/05/soap-envelope" '
      'xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
      'xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery" '
      'xmlns:wsdp="http://schemas.xmlsoap.org/ws/2006/02/devprof" '
      'xmlns:wsx="http://schemas.xmlsoap.org/ws/2004/09/mex" '
      'xmlns:pub="http://schemas.microsoft.com/windows/pub/2005/07"')
ANONYMOUS = 'http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous'

address, config_path, log_path = sys.argv[1:4]
config = json.load(open(config_path, encoding='utf-8'))
endpoint = config.get('endpoint') or f'urn:uuid:{uuid.uuid4()}'
log_lock = threading.Lock()
started = time.monotonic()


def log(**entry):
    entry['t'] = round(time.monotonic() - started, 3)
    with log_lock, open(log_path, 'a', encoding='utf-8') as f:
        f.write(json.dumps(entry) + '\n')


def esc(text):
    return text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')


def probe_matches(relates_to, xaddr, types, kind='Probe'):
    """A ProbeMatches, or a ResolveMatches for kind "Resolve"; no XAddrs for xaddr None."""
    xaddrs = f'<wsd:XAddrs>{xaddr}</wsd:XAddrs>' if xaddr else ''
    return (f'<?xml version="1.0" encoding="utf-8"?><soap:Envelope {NS}'
            ' xmlns:print="http://schemas.microsoft.com/windows/2006/08/wdp/print"><soap:Header>'
            f'<wsa:To>{ANONYMOUS}</wsa:To>'
            f'<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/{kind}Matches</wsa:Action>'
            f'<wsa:MessageID>urn:uuid:{uuid.uuid4()}</wsa:MessageID>'
            f'<wsa:RelatesTo>{esc(relates_to)}</wsa:RelatesTo>'
            f'<wsd:AppSequence InstanceId="{int(started)}" MessageNumber="1"/>'
            f'</soap:Header><soap:Body><wsd:{kind}Matches><wsd:{kind}Match>'
            f'<wsa:EndpointReference><wsa:Address>{endpoint}</wsa:Address></wsa:EndpointReference>'
            f'<wsd:Types>{types}</wsd:Types>{xaddrs}'
            '<wsd:MetadataVersion>2</wsd:MetadataVersion>'
            f'</wsd:{kind}Match></wsd:{kind}Matches></soap:Body></soap:Envelope>').encode()


FLOOD_PER_DATAGRAM = 150


def flood(relates_to):
    """ProbeMatches of endpoints urn:x:0, urn:x:1, ... in datagrams of
    FLOOD_PER_DATAGRAM, in short prefixes to fit as many as it can."""
    head = ('<?xml version="1.0" encoding="utf-8"?><s:Envelope'
            ' xmlns:s="http://www.w3.org/2003/05/soap-envelope"'
            ' xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"'
            ' xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery"'
            ' xmlns:v="http://schemas.xmlsoap.org/ws/2006/02/devprof"'
            ' xmlns:p="http://schemas.microsoft.com/windows/pub/2005/07"><s:Header>'
            '<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action>'
            f'<a:RelatesTo>{esc(relates_to)}</a:RelatesTo></s:Header><s:Body><d:ProbeMatches>')
    tail = '</d:ProbeMatches></s:Body></s:Envelope>'
    total = config.get('endpoints', 1000)
    datagrams = []
    for first in range(0, total, FLOOD_PER_DATAGRAM):
        body = ''.join(
            f'<d:ProbeMatch><a:EndpointReference><a:Address>urn:x:{n}</a:Address>'
            f'</a:EndpointReference><d:Types>v:Device p:Computer</d:Types>'
            f'<d:XAddrs>http://{address}:5357/n{n}</d:XAddrs></d:ProbeMatch>'
            for n in range(first, min(total, first + FLOOD_PER_DATAGRAM)))
        datagrams.append((head + body + tail).encode())
    assert all(len(d) <= 32767 for d in datagrams)
    return datagrams


def metadata(computer):
    return (f'<?xml version="1.0" encoding="utf-8"?><soap:Envelope {NS}><soap:Header>'
            f'<wsa:To>{ANONYMOUS}</wsa:To>'
            '<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/GetResponse</wsa:Action>'
            f'<wsa:MessageID>urn:uuid:{uuid.uuid4()}</wsa:MessageID></soap:Header>'
            '<soap:Body><wsx:Metadata>'
            '<wsx:MetadataSection Dialect="http://schemas.xmlsoap.org/ws/2006/02/devprof/ThisDevice">'
            '<wsdp:ThisDevice><wsdp:FriendlyName>Microsoft Publication Service Device Host'
            '</wsdp:FriendlyName></wsdp:ThisDevice></wsx:MetadataSection>'
            '<wsx:MetadataSection Dialect="http://schemas.xmlsoap.org/ws/2006/02/devprof/Relationship">'
            '<wsdp:Relationship Type="http://schemas.xmlsoap.org/ws/2006/02/devprof/host"><wsdp:Host>'
            f'<wsa:EndpointReference><wsa:Address>{endpoint}</wsa:Address></wsa:EndpointReference>'
            f'<wsdp:Types>pub:Computer</wsdp:Types><pub:Computer>{esc(computer)}</pub:Computer>'
            '</wsdp:Host></wsdp:Relationship></wsx:MetadataSection>'
            '</wsx:Metadata></soap:Body></soap:Envelope>').encode()


def xaddr():
    return f'http://{config.get("xaddr_host", address)}:5357/{endpoint[9:]}'


def types():
    return 'wsdp:Device pub:Computer' if config.get('computer') is not None else \
        'wsdp:Device print:PrintDeviceType'


def answers(message_id):
    """The datagrams this computer sends for a probe."""
    udp = config.get('udp', 'normal')
    if udp == 'flood':
        return flood(message_id)
    if udp == 'junk':
        return [b'\x00\xffjunk<soap:Envelope', b'<?xml version="1.0"?><a><b></a>']
    where = None if config.get('style') == 'wsdd' else xaddr()
    if udp == 'wrong-relates':
        return [probe_matches(f'urn:uuid:{uuid.uuid4()}', where, types())]
    good = probe_matches(message_id, where, types())
    if udp == 'big':
        pad = b' ' * (60000 - len(good))
        at = good.index(b'<soap:Body>')
        return [good[:at] + pad + good[at:]]
    return [good]


def udp_service():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(('', 3702))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                 struct.pack('4s4s', socket.inet_aton(GROUP), socket.inet_aton(address)))
    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    out.bind((address, 0))
    ready.set()
    while True:
        data, source = s.recvfrom(65535)
        text = data.decode('utf-8', errors='replace')
        found = re.search(r'<wsa:MessageID>([^<]*)</wsa:MessageID>', text)
        action = re.search(r'<wsa:Action>([^<]*)</wsa:Action>', text)
        action = action and action.group(1)
        if action == 'http://schemas.xmlsoap.org/ws/2005/04/discovery/Resolve':
            asked = re.search(r'<wsd:Resolve><wsa:EndpointReference><wsa:Address>([^<]*)'
                              '</wsa:Address>', text)
            to = re.search(r'<wsa:To>([^<]*)</wsa:To>', text)
            log(resolve=list(source), endpoint=asked and asked.group(1),
                to=to and to.group(1), message_id=found and found.group(1))
            mode = config.get('resolve', 'answer')
            mine = asked and asked.group(1) == endpoint
            if found and (mode == 'greedy' or (mode == 'answer' and mine)):
                answer = probe_matches(found.group(1), xaddr(), types(), kind='Resolve')
                threading.Timer(0.02, out.sendto, (answer, source)).start()
            continue
        log(probe=list(source), action=action, bytes=len(data),
            types=re.findall(r'<wsd:Types>([^<]*)</wsd:Types>', text))
        if not found or config.get('udp') == 'silent':
            continue
        datagrams = answers(found.group(1))

        def send(datagrams=datagrams, source=source):
            for delay in (0.02 + config.get('udp_delay', 0), 0.04):   # each answer goes out twice
                time.sleep(delay)
                for d in datagrams:
                    out.sendto(d, source)
        threading.Thread(target=send, daemon=True).start()


class Metadata(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        text = body.decode('utf-8', errors='replace')
        to = re.search(r'<wsa:To>([^<]*)</wsa:To>', text)
        action = re.search(r'<wsa:Action>([^<]*)</wsa:Action>', text)
        log(get=self.path, to=to and to.group(1), action=action and action.group(1),
            content_type=self.headers.get('Content-Type'), source=self.client_address[0])
        mode = config.get('http', 'normal')
        begun = time.monotonic()
        if mode == 'stall':
            self.connection.settimeout(60)
            try:
                self.connection.recv(1)
            except OSError:
                pass
            log(closed=round(time.monotonic() - begun, 3))
            return
        if mode == 'redirect':
            self.send_response(307)
            self.send_header('Location', config['redirect_to'])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if mode == 'huge':
            total = 50 * 1024 * 1024
            self.send_response(200)
            self.send_header('Content-Type', 'application/soap+xml')
            self.send_header('Content-Length', str(total))
            self.end_headers()
            head = metadata(config['computer'])
            at = head.index(b'<soap:Body>')
            sent = 0
            try:
                self.wfile.write(head[:at])
                sent = at
                chunk = b' ' * 65536
                while sent + len(chunk) < total:
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except OSError:
                pass
            log(huge_sent=sent, closed=round(time.monotonic() - begun, 3))
            return
        computer = config['computer']
        if config.get('udp') == 'flood':
            computer = f'FLOOD-{self.path.lstrip("/n")}\\Workgroup:WG'
        answer = metadata(computer)
        self.send_response(200)
        self.send_header('Content-Type', 'application/soap+xml')
        self.send_header('Content-Length', str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


ready = threading.Event()
threading.Thread(target=udp_service, daemon=True).start()
server = ThreadingHTTPServer((address, 5357), Metadata)
server.daemon_threads = True
ready.wait(10)
log(ready=True, endpoint=endpoint)
server.serve_forever()
