"""The operator's validation web service, as far as the validator uses it.

POST /v1/api/quota             -> 200 {"quota": n}
POST /v1/api/tickets/validate  -> 200 {"status": "ok", "quota": n - 1} for a ticket seen the
                                  first time (the quota stays decreased), 409 {"status": "error"}
                                  for a ticket already validated, 403 when the quota is used up
Every request needs the account's Basic credentials (UTF-8); without them, 401.
"""

import base64
import binascii
import hmac
import json
import threading
from dataclasses import dataclass, field
from urllib.parse import parse_qs, urlsplit

JSON_TYPE = "application/json; charset=utf-8"


@dataclass
class Answer:
    """One HTTP answer; the delays, the streamed length and the reset let tests play slow,
    stalling, oversized or broken services."""
    status: int
    body: bytes = b""
    content_type: str | None = JSON_TYPE
    headers: list = field(default_factory=list)
    delay_before: float = 0.0
    delay_middle: float = 0.0
    byte_interval: float = 0.0
    # The body is `body` repeated up to this many bytes, streamed without being built.
    stream_length: int | None = None
    # The connection is reset after this many bytes of the body.
    reset_after: int | None = None
    # When set, the answer goes out only once the event is (after delay_before).
    release: threading.Event | None = None


def json_answer(status, document, headers=()):
    return Answer(status, json.dumps(document).encode("utf-8"), JSON_TYPE, list(headers))


def basic_credentials(authorization):
    """The user:password bytes of a Basic Authorization header, or None."""
    scheme, _, encoded = (authorization or "").partition(" ")
    if scheme.lower() != "basic":
        return None
    try:
        return base64.b64decode(encoded.strip(), validate=True)
    except (binascii.Error, ValueError):
        return None


class ValidationService:
    """Quota and tickets of one partner account; safe to use from several threads."""

    def __init__(self, quota, user, password):
        self._quota = quota
        self._expected = f"{user}:{password}".encode("utf-8")
        self._validated = set()
        self._lock = threading.Lock()

    def answer(self, method, target, authorization):
        received = basic_credentials(authorization)
        if received is None or not hmac.compare_digest(received, self._expected):
            return json_answer(401, {"error": "unauthorized"},
                               [("WWW-Authenticate", 'Basic realm="operator", charset="UTF-8"')])
        parts = urlsplit(target)
        if parts.path not in ("/v1/api/quota", "/v1/api/tickets/validate"):
            return json_answer(404, {"error": "not found"})
        if method != "POST":
            return json_answer(405, {"error": "method not allowed"}, [("Allow", "POST")])
        if parts.path == "/v1/api/quota":
            return self._quota_answer()
        query = parse_qs(parts.query, keep_blank_values=True)
        return self._validation_answer(query.get("ticket_id", [""])[0])

    def set_quota(self, quota):
        with self._lock:
            self._quota = quota

    def _quota_answer(self):
        with self._lock:
            return json_answer(200, {"quota": self._quota})

    def _validation_answer(self, ticket):
        if not ticket:
            return json_answer(400, {"error": "ticket_id missing"})
        with self._lock:
            if ticket in self._validated:
                return json_answer(409, {"status": "error"})
            if self._quota <= 0:
                return json_answer(403, {"status": "refused", "quota": 0})
            self._validated.add(ticket)
            self._quota -= 1
            return json_answer(200, {"status": "ok", "quota": self._quota})
