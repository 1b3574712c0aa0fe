#!/usr/bin/python3
"""A local SMTP server for the mail tests, on aiosmtpd.

It listens on 127.0.0.1 at a port the system picks and prints "PORT <n>" once
it is ready. Every accepted message is parsed with Python's email package and
written as msg-NNNN.json (and the raw bytes as msg-NNNN.eml) into --outdir;
what the clients did is appended to events.log there, one line per event.
Faults on request: refused or deferred recipients, a dropped connection, a
slow or hanging reply.
"""

import argparse
import asyncio
import email
import email.policy
import email.utils
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["starttls", "ssl", "plain"], default="starttls")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--auth", help="USER:PASSWORD; AUTH is then required")
    p.add_argument("--outdir", required=True)
    p.add_argument("--refuse", action="append", default=[], help="recipient answered 550")
    p.add_argument("--defer", action="append", default=[], help="recipient answered 451")
    p.add_argument("--drop-at", type=int, default=0, help="abort the connection at the Nth DATA")
    p.add_argument("--slow-data", type=float, default=0.0, help="seconds before answering DATA")
    p.add_argument("--slow-from", type=int, default=1, help="the first DATA that --slow-data delays")
    p.add_argument("--hang-rcpt-at", type=int, default=0, help="never answer the Nth RCPT")
    p.add_argument("--discard", action="store_true", help="keep nothing but the count (benchmarks)")
    return p.parse_args()


ARGS = parse_args()
COUNTERS = {"data": 0, "rcpt": 0, "saved": 0}


def event(text):
    if ARGS.discard:
        return
    with open(os.path.join(ARGS.outdir, "events.log"), "a", encoding="utf-8") as f:
        f.write(text + "\n")
        f.flush()


def describe(raw, envelope):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    lines = raw.split(b"\r\n")
    body = msg.get_body(preferencelist=("plain",))
    attachments = []
    for part in msg.iter_attachments():
        attachments.append({
            "filename": part.get_filename(),
            "content_type": part.get_content_type(),
            "cte": part.get("Content-Transfer-Encoding", ""),
            "data_hex": part.get_payload(decode=True).hex(),
        })
    date_ok = True
    try:
        email.utils.parsedate_to_datetime(msg["Date"])
    except (TypeError, ValueError):
        date_ok = False
    defects = [str(d) for part in msg.walk() for d in part.defects]
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": envelope.rcpt_tos,
        "header_names": [k for k in msg.keys()],
        "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
        "from": str(msg["From"]) if msg["From"] is not None else None,
        "from_addresses": [a.addr_spec for a in msg["From"].addresses] if msg["From"] else [],
        "from_names": [a.display_name for a in msg["From"].addresses] if msg["From"] else [],
        "to_addresses": [a.addr_spec for a in msg["To"].addresses] if msg["To"] else [],
        "to_names": [a.display_name for a in msg["To"].addresses] if msg["To"] else [],
        "message_id": msg["Message-ID"],
        "mime_version": msg["MIME-Version"],
        "date_ok": date_ok,
        "content_type": msg.get_content_type(),
        "body": body.get_content() if body is not None else None,
        "body_charset": body.get_content_charset() if body is not None else None,
        "body_cte": body.get("Content-Transfer-Encoding", "") if body is not None else None,
        "attachments": attachments,
        "max_line": max(len(l) for l in lines),
        "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
        "bare_cr": b"\r" in raw.replace(b"\r\n", b""),
        "defects": defects,
    }


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        event("ehlo")
        session.host_name = hostname
        if not ARGS.auth:
            # A server without AUTH says nothing of it.
            responses = [r for r in responses if not r.startswith("250-AUTH")]
        return responses

    def handle_STARTTLS(self, server, session, envelope):
        event("starttls")
        return True

    async def handle_MAIL(self, server, session, envelope, address, options):
        event("mail " + address)
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        COUNTERS["rcpt"] += 1
        event("rcpt " + address)
        if ARGS.hang_rcpt_at and COUNTERS["rcpt"] == ARGS.hang_rcpt_at:
            event("hang")
            await asyncio.sleep(3600)
        if address in ARGS.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        if address in ARGS.defer:
            return "451 4.3.0 <%s>: Temporary failure, try again later" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        COUNTERS["data"] += 1
        event("data")
        if ARGS.drop_at and COUNTERS["data"] == ARGS.drop_at:
            event("drop")
            server.transport.abort()
            return "421 dropped"
        if ARGS.slow_data and COUNTERS["data"] >= ARGS.slow_from:
            await asyncio.sleep(ARGS.slow_data)
        COUNTERS["saved"] += 1
        if ARGS.discard:
            return "250 2.0.0 Message accepted for delivery"
        name = os.path.join(ARGS.outdir, "msg-%04d" % COUNTERS["saved"])
        raw = envelope.original_content
        with open(name + ".eml", "wb") as f:
            f.write(raw)
        with open(name + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(describe(raw, envelope), f)
        os.rename(name + ".json.tmp", name + ".json")
        event("accepted")
        return "250 2.0.0 Message accepted for delivery"

    async def handle_QUIT(self, server, session, envelope):
        event("quit")
        return "221 Bye"


def authenticator(server, session, envelope, mechanism, auth_data):
    user, _, password = ARGS.auth.partition(":")
    ok = auth_data.login == user.encode() and auth_data.password == password.encode()
    event("auth " + ("ok" if ok else "fail"))
    return AuthResult(success=ok, handled=False)


class CountingSMTP(SMTP):
    def connection_made(self, transport):
        if self._original_transport is None:
            event("connect")
        super().connection_made(transport)


def main():
    os.makedirs(ARGS.outdir, exist_ok=True)
    # The faults are on purpose; aiosmtpd's warnings about them are noise.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    context = None
    if ARGS.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(ARGS.cert, ARGS.key)
    kwargs = {"hostname": "mail.test", "data_size_limit": 64 * 1024 * 1024}
    if ARGS.auth:
        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
    if ARGS.mode == "starttls":
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
    else:
        # Encrypted from the start, or a test of clear text on purpose.
        kwargs["auth_require_tls"] = False

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler()
    server = loop.run_until_complete(loop.create_server(
        lambda: CountingSMTP(handler, loop=loop, **kwargs),
        host="127.0.0.1", port=0, ssl=context if ARGS.mode == "ssl" else None))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    try:
        loop.run_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
