#!/usr/bin/env python3
"""SMTP test server on loopback (aiosmtpd): every message it accepts is
written to the mail folder as <time>-<n>.json (never over an older one) holding "mail_from", "rcpt_tos" and
"data" (the message as received, decoded as Latin-1), and the port to the
ready file once it listens."""

import argparse
import itertools
import json
import os
import socket
import threading
import time

from aiosmtpd.controller import Controller


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.counter = itertools.count(1)
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            n = '%d-%d' % (time.time_ns(), next(self.counter))
        record = {'mail_from': envelope.mail_from, 'rcpt_tos': list(envelope.rcpt_tos),
                  'data': envelope.original_content.decode('latin-1')}
        tmp = os.path.join(self.folder, '.%s.tmp' % n)
        with open(tmp, 'w', encoding='utf-8') as f:
            json.dump(record, f)
        os.replace(tmp, os.path.join(self.folder, '%s.json' % n))
        return '250 Message accepted for delivery'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--mail', required=True, help='folder that receives the messages')
    ap.add_argument('--ready', required=True)
    args = ap.parse_args()
    os.makedirs(args.mail, exist_ok=True)
    probe = socket.socket()
    probe.bind(('127.0.0.1', 0))
    port = probe.getsockname()[1]
    probe.close()
    # A fixed name: looking the machine's own name up can take seconds.
    controller = Controller(Keeper(args.mail), hostname='127.0.0.1', port=port, server_hostname='localhost')
    controller.start()
    tmp = args.ready + '.tmp'
    with open(tmp, 'w') as f:
        f.write('smtp %d\n' % port)
    os.replace(tmp, args.ready)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    controller.stop()


if __name__ == '__main__':
    main()
