#!/usr/bin/python3
"""End-to-end runs of "tallyvane-cli mail send" against the local test server.

  cli_mail_e2e.py --cli PATH --server smtp_test_server.py --work DIR --scenario NAME

send:       an outbox made with "restore" reaches the server over STARTTLS;
            the messages, parsed with Python's email package, carry what was
            queued (headers, body, attachment bytes and names).
killed_run: the program is killed while the server keeps it waiting at mail
            3 of 5; the next run sends mails 3 to 5 only.
"""

import argparse
import email
import email.policy
import json
import os
import shutil
import signal
import subprocess
import sys
import time

PASSWORD = "pa55 w\u00f6rd"


def fail(text):
    print("FAILED: " + text, file=sys.stderr)
    sys.exit(1)


def check(condition, text):
    if not condition:
        fail(text)


class Server:
    def __init__(self, script, outdir, cert, key, *extra):
        os.makedirs(outdir)
        self.outdir = outdir
        self.process = subprocess.Popen(
            ["/usr/bin/python3", script, "--mode", "starttls", "--cert", cert, "--key", key,
             "--auth", "user:" + PASSWORD, "--outdir", outdir, *extra],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        check(line.startswith("PORT "), "the test server did not start: %r" % line)
        self.port = int(line.split()[1])

    def events(self):
        path = os.path.join(self.outdir, "events.log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()

    def messages(self):
        names = sorted(n for n in os.listdir(self.outdir) if n.endswith(".eml"))
        out = []
        for n in names:
            with open(os.path.join(self.outdir, n), "rb") as f:
                out.append(email.message_from_bytes(f.read(), policy=email.policy.default))
        return out

    def stop(self):
        self.process.kill()
        self.process.wait()


def run_cli(args, env, expect_rc=0):
    r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=120)
    check(r.returncode == expect_rc,
          "%s exited %d: %s%s" % (" ".join(args[1:3]), r.returncode, r.stdout, r.stderr))
    return r


def make_certificate(work):
    cert = os.path.join(work, "cert.pem")
    key = os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                   check=True, capture_output=True)
    return cert, key


def restore(cli, work, env, mails, attachments=()):
    data = {
        "author": {"FirstName": "Ren\u00e9", "EMail": "author@example.com", "SmtpServer": "127.0.0.1",
                   "SmtpLogin": "user"},
        "applications": [{"Name": "Tool"}],
        "outbox": [{"mails": mails}],
    }
    path = os.path.join(work, "outbox.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)
    db = os.path.join(work, "db.zov")
    run_cli([cli, "restore", path, db], env)
    return db


def dump_states(cli, db, env):
    out = run_cli([cli, "dump", db], env).stdout
    return [m["State"] for msg in json.loads(out)["outbox"] for m in msg["mails"]]


def scenario_send(args, work, env, cert, key):
    # As the queue leaves it: a numbered copy in the attachments folder.
    os.makedirs(os.path.join(work, "attachments"))
    attachment = os.path.join(work, "attachments", "Pr\u00e4sentation0.bin")
    payload = bytes(range(256)) * 3 + b"\r\n.\r\n"
    with open(attachment, "wb") as f:
        f.write(payload)
    body = ["Liebe Gr\u00fc\u00dfe,", "", ".", "Preis: 10 \u20ac ", "x" * 1500]
    mails = [
        {"Fields": ["J\u00fcrgen M\u00fcller", "juergen@example.org", "Ihre Lizenz \u2013 \u20ac 10"], "Body": body,
         "State": 2, "Attachments": [attachment]},
        {"Fields": ["Ann", "ann@example.org", "Plain subject", "sales@example.com"], "Body": ["Hi Ann"],
         "State": 2},
        {"Fields": ["Bob", "bob@example.org", "Third"], "Body": ["Hi Bob"], "State": 2},
    ]
    db = restore(args.cli, work, env, mails)
    server = Server(args.server, os.path.join(work, "server"), cert, key)
    try:
        password_file = os.path.join(work, "password.txt")
        with open(password_file, "w", encoding="utf-8") as f:
            f.write(PASSWORD + "\n")
        wrong = dict(env, TALLYVANE_SMTP_PASSWORD="wrong")
        r = run_cli([args.cli, "mail", "send", db, "--port", str(server.port), "--cacert", cert,
                     "--password-file", password_file], wrong)
        check(r.stdout == "sent: 3 skipped: 0 queued: 0\n", "unexpected output %r" % r.stdout)
        received = server.messages()
    finally:
        server.stop()

    check(len(received) == 3, "%d messages arrived" % len(received))
    first = received[0]
    check(first["Subject"] == "Ihre Lizenz \u2013 \u20ac 10", "subject %r" % first["Subject"])
    check(first["From"].addresses[0].display_name == "Ren\u00e9", "from %r" % first["From"])
    check(first["From"].addresses[0].addr_spec == "author@example.com", "from %r" % first["From"])
    check(first["To"].addresses[0].display_name == "J\u00fcrgen M\u00fcller", "to %r" % first["To"])
    check(first["MIME-Version"] == "1.0", "no MIME-Version")
    check(first["Message-ID"] and first["Date"], "no Message-ID or Date")
    text = first.get_body(preferencelist=("plain",)).get_content()
    check(text == "\r\n".join(body) + "\r\n", "body %r" % text[:200])
    parts = list(first.iter_attachments())
    check(len(parts) == 1, "%d attachments" % len(parts))
    check(parts[0].get_payload(decode=True) == payload, "attachment bytes differ")
    check(parts[0].get_filename() == "Pr\u00e4sentation0.bin", "attachment name %r" % parts[0].get_filename())
    check(received[1]["From"].addresses[0].addr_spec == "sales@example.com", "override sender lost")
    check(received[2]["From"].addresses[0].addr_spec == "author@example.com", "author's sender not used")
    check(dump_states(args.cli, db, env) == [0, 0, 0], "states after the run")
    check(not os.path.exists(attachment), "the sent mail kept its attachment copy")
    log = os.path.join(work, "smtlog.txt")
    check(os.stat(log).st_mode & 0o777 == 0o600, "the protocol log is readable by others")
    with open(log, encoding="utf-8", errors="replace") as f:
        check(PASSWORD not in f.read(), "the password is in the protocol log")


def scenario_killed_run(args, work, env, cert, key):
    mails = [{"Fields": ["N%d" % i, "n%d@example.org" % i, "Mail %d" % i], "Body": ["Body %d" % i], "State": 2}
             for i in range(1, 6)]
    db = restore(args.cli, work, env, mails)
    env = dict(env, TALLYVANE_SMTP_PASSWORD=PASSWORD)
    command = [args.cli, "mail", "send", db, "--cacert", cert]

    hanging = Server(args.server, os.path.join(work, "server1"), cert, key, "--hang-rcpt-at", "3")
    try:
        cli = subprocess.Popen(command + ["--port", str(hanging.port)], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 60
        while "hang" not in hanging.events():
            check(time.time() < deadline and cli.poll() is None, "the run never reached mail 3")
            time.sleep(0.05)
        cli.send_signal(signal.SIGKILL)
        cli.wait()
        first = [m["Message-ID"] for m in hanging.messages()]
    finally:
        hanging.stop()
    check(len(first) == 2, "%d mails before the kill" % len(first))

    again = Server(args.server, os.path.join(work, "server2"), cert, key)
    try:
        r = run_cli(command + ["--port", str(again.port)], env)
        check(r.stdout == "sent: 3 skipped: 0 queued: 0\n", "second run printed %r" % r.stdout)
        second = again.messages()
    finally:
        again.stop()
    check([m["Subject"] for m in second] == ["Mail 3", "Mail 4", "Mail 5"],
          "second run sent %r" % [m["Subject"] for m in second])
    ids = first + [m["Message-ID"] for m in second]
    check(len(set(ids)) == 5, "Message-IDs repeat: %r" % ids)
    check(dump_states(args.cli, db, env) == [0, 0, 0, 0, 0], "states after both runs")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--server", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--scenario", required=True, choices=["send", "killed_run"])
    args = p.parse_args()
    work = os.path.join(args.work, args.scenario)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env.pop("TALLYVANE_SMTP_PASSWORD", None)
    cert, key = make_certificate(work)
    {"send": scenario_send, "killed_run": scenario_killed_run}[args.scenario](args, work, env, cert, key)
    print("ok")


if __name__ == "__main__":
    main()
