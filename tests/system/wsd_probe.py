#!/usr/bin/env python3
"""A small WS-Discovery client of the tests' own, run inside a namespace of the
LAN to see what a publisher really answers, independently of the program.

    wsd_probe.py ADDRESS probe [SECONDS]
    wsd_probe.py ADDRESS resolve ENDPOINT [SECONDS]
    wsd_probe.py ADDRESS get URL ENDPOINT CONTENT-TYPE

probe and resolve send one multicast message from ADDRESS and print, as a JSON
list, every answer that arrives within SECONDS (2 unless told); get sends the
metadata Get with that Content-Type and prints the HTTP status and the
computer's name, if any."""
import http.client
import json
import socket
import sys
import time
import urllib.parse
import uuid
import xml.etree.ElementTree as ET

GROUP = ('239.255.255.250', 3702)
SOAP = 'http://www.w3.org/2003/05/soap-envelope'
WSA = 'http://schemas.xmlsoap.org/ws/2004/08/addressing'
WSD = 'http://schemas.xmlsoap.org/ws/2005/04/discovery'
WSX = 'http://schemas.xmlsoap.org/ws/2004/09/mex'
WSDP = 'http://schemas.xmlsoap.org/ws/2006/02/devprof'
PUB = 'http://schemas.microsoft.com/windows/pub/2005/07'
NS = (f'xmlns:soap="{SOAP}" xmlns:wsa="{WSA}" xmlns:wsd="{WSD}" xmlns:wsdp="{WSDP}"')


def envelope(to, action, message_id, body):
    return (f'<?xml version="1.0" encoding="utf-8"?><soap:Envelope {NS}><soap:Header>'
            f'<wsa:To>{to}</wsa:To><wsa:Action>{action}</wsa:Action>'
            f'<wsa:MessageID>{message_id}</wsa:MessageID>'
            f'<wsa:ReplyTo><wsa:Address>{WSA}/role/anonymous</wsa:Address></wsa:ReplyTo>'
            f'</soap:Header><soap:Body>{body}</soap:Body></soap:Envelope>').encode()


def text(element, path):
    found = element.find(path, {'soap': SOAP, 'wsa': WSA, 'wsd': WSD})
    return found.text.strip() if found is not None and found.text else None


def read_answer(data, source):
    root = ET.fromstring(data)
    header, body = root.find(f'{{{SOAP}}}Header'), root.find(f'{{{SOAP}}}Body')
    answer = {'source': source[0], 'action': text(header, 'wsa:Action'),
              'relates_to': text(header, 'wsa:RelatesTo'), 'matches': []}
    for match in body.iter():
        if match.tag in (f'{{{WSD}}}ProbeMatch', f'{{{WSD}}}ResolveMatch'):
            answer['matches'].append({
                'endpoint': text(match, 'wsa:EndpointReference/wsa:Address'),
                'types': (text(match, 'wsd:Types') or '').split(),
                'xaddrs': (text(match, 'wsd:XAddrs') or '').split()})
    return answer


def multicast(address, message, seconds):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    s.bind((address, 0))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(address))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)
    s.sendto(message, GROUP)
    answers = []
    deadline = time.monotonic() + seconds
    while (left := deadline - time.monotonic()) > 0:
        s.settimeout(left)
        try:
            data, source = s.recvfrom(65535)
        except socket.timeout:
            break
        try:
            answers.append(read_answer(data, source))
        except ET.ParseError as e:
            answers.append({'source': source[0], 'error': str(e)})
    return answers


def probe(address, seconds):
    message_id = f'urn:uuid:{uuid.uuid4()}'
    message = envelope('urn:schemas-xmlsoap-org:ws:2005:04:discovery', f'{WSD}/Probe', message_id,
                       '<wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe>')
    return {'message_id': message_id, 'answers': multicast(address, message, seconds)}


def resolve(address, endpoint, seconds):
    message_id = f'urn:uuid:{uuid.uuid4()}'
    message = envelope('urn:schemas-xmlsoap-org:ws:2005:04:discovery', f'{WSD}/Resolve', message_id,
                       '<wsd:Resolve><wsa:EndpointReference>'
                       f'<wsa:Address>{endpoint}</wsa:Address>'
                       '</wsa:EndpointReference></wsd:Resolve>')
    return {'message_id': message_id, 'answers': multicast(address, message, seconds)}


def get(address, url, endpoint, content_type):
    parts = urllib.parse.urlsplit(url)
    body = envelope(endpoint, 'http://schemas.xmlsoap.org/ws/2004/09/transfer/Get',
                    f'urn:uuid:{uuid.uuid4()}', '')
    connection = http.client.HTTPConnection(parts.hostname, parts.port or 80, timeout=5,
                                            source_address=(address, 0))
    connection.request('POST', parts.path or '/', body, {'Content-Type': content_type})
    response = connection.getresponse()
    data = response.read()
    computer = None
    if response.status == 200:
        found = ET.fromstring(data).find(f'.//{{{PUB}}}Computer')
        computer = found.text if found is not None else None
    return {'status': response.status, 'computer': computer}


if __name__ == '__main__':
    address, command, *rest = sys.argv[1:]
    if command == 'probe':
        result = probe(address, float(rest[0]) if rest else 2.0)
    elif command == 'resolve':
        result = resolve(address, rest[0], float(rest[1]) if len(rest) > 1 else 2.0)
    else:
        result = get(address, *rest[:3])
    print(json.dumps(result, ensure_ascii=False))
