#!/usr/bin/env python3
"""One simulated computer's publication service inside its network namespace:
WS-Discovery on UDP 3702 and its metadata over HTTP on port 5357.

    wsd_responder.py ADDRESS CONFIG.json LOG.jsonl

The configuration says what the computer is and how it misbehaves; the log
gets one JSON object a line: "ready", each probe and each request received."""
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


def probe_matches(relates_to, xaddr, types):
    return (f'<?xml version="1.0" encoding="utf-8"?><soap:Envelope {NS}'
            ' xmlns:print="http://schemas.microsoft.com/windows/2006/08/wdp/print"><soap:Header>'
            f'<wsa:To>{ANONYMOUS}</wsa:To>'
            '<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>'
            f'<wsa:MessageID>urn:uuid:{uuid.uuid4()}</wsa:MessageID>'
            f'<wsa:RelatesTo>{esc(relates_to)}</wsa:RelatesTo>'
            f'<wsd:AppSequence InstanceId="{int(started)}" MessageNumber="1"/>'
            '</soap:Header><soap:Body><wsd:ProbeMatches><wsd:ProbeMatch>'
            f'<wsa:EndpointReference><wsa:Address>{endpoint}</wsa:Address></wsa:EndpointReference>'
            f'<wsd:Types>{types}</wsd:Types><wsd:XAddrs>{xaddr}</wsd:XAddrs>'
            '<wsd:MetadataVersion>2</wsd:MetadataVersion>'
            '</wsd:ProbeMatch></wsd:ProbeMatches></soap:Body></soap:Envelope>').encode()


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


def answers(message_id):
    """The datagrams this computer sends for a probe."""
    udp = config.get('udp', 'normal')
    xaddr = f'http://{config.get("xaddr_host", address)}:5357/{endpoint[9:]}'
    types = 'wsdp:Device pub:Computer' if config.get('computer') is not None else \
        'wsdp:Device print:PrintDeviceType'
    if udp == 'junk':
        return [b'\x00\xffjunk<soap:Envelope', b'<?xml version="1.0"?><a><b></a>']
    if udp == 'wrong-relates':
        return [probe_matches(f'urn:uuid:{uuid.uuid4()}', xaddr, types)]
    good = probe_matches(message_id, xaddr, types)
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
        log(probe=list(source), action=action and action.group(1), bytes=len(data),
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
        answer = metadata(config['computer'])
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
