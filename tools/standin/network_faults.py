"""Ways the stand-in servers misbehave on the network when a test asks them to."""

import socket
import ssl
import struct
import time
from datetime import datetime, timedelta, timezone

from certificates import make_dated_server

STREAM_CHUNK = 64 * 1024


def send_repeated(wfile, pattern, length):
    """Sends `pattern` over and over, cut at `length` bytes, a chunk at a time: a body of any
    size without holding it in memory."""
    pattern = pattern or b"x"
    chunk = pattern * max(1, STREAM_CHUNK // len(pattern))
    sent = 0
    while sent < length:
        piece = chunk[:length - sent]
        wfile.write(piece)
        sent += len(piece)


def send_trickled(wfile, body, interval):
    """Sends `body` one byte at a time, with a pause of `interval` seconds after each: a peer
    that never stops but hardly moves."""
    for index in range(len(body)):
        wfile.write(body[index:index + 1])
        wfile.flush()
        time.sleep(interval)


def reset_connection(connection):
    """Ends the connection at once with a TCP reset: no TLS close, no orderly end of stream."""
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    connection.close()


def dated_server_context(certs_dir, valid_from, valid_until, alpn=None):
    """A server context presenting a new certificate for the local names, signed by the
    authority of `certs_dir`, valid from now + valid_from to now + valid_until seconds
    (negative: in the past). A new context also starts with no TLS session to resume."""
    now = datetime.now(timezone.utc)
    pem, key = make_dated_server(certs_dir, "dated", now + timedelta(seconds=valid_from),
                                 now + timedelta(seconds=valid_until))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    if alpn:
        context.set_alpn_protocols(alpn.split(","))
    return context
