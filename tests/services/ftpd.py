#!/usr/bin/env python3
"""FTPS test server (explicit TLS, required on the control and data channels).

One user, whose password comes from the RT_FTPS_PASSWORD environment variable,
with full rights on the root folder. Listens on loopback and writes
"ftps <port>" to the ready file once it listens.
"""

import argparse
import logging
import os

from OpenSSL import SSL
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class DataHandler(TLS_DTPHandler):
    """libcurl opens the data connection and starts its TLS handshake before
    it sends the transfer command; the stock handler takes a data channel that
    is readable before a transfer for a closed one and drops it."""

    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cert', required=True)
    ap.add_argument('--key', required=True)
    ap.add_argument('--root', required=True)
    ap.add_argument('--user', required=True)
    ap.add_argument('--ready', required=True)
    args = ap.parse_args()
    password = os.environ.get('RT_FTPS_PASSWORD', '')
    if not password:
        raise SystemExit('RT_FTPS_PASSWORD is not set')

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm='elradfmwMT')

    handler = TLS_FTPHandler
    handler.certfile = args.cert
    handler.keyfile = args.key
    # Clients such as libcurl resume the control channel's TLS session on the
    # data channel; OpenSSL refuses resumption without a session id context.
    context = SSL.Context(SSL.TLS_SERVER_METHOD)
    context.use_certificate_chain_file(args.cert)
    context.use_privatekey_file(args.key)
    context.set_session_id(b'rt-test-ftpd')
    handler.ssl_context = context
    handler.dtp_handler = DataHandler
    handler.tls_control_required = True
    handler.tls_data_required = True
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.banner = 'rt-test-ftpd'
    # A refused login is answered at once (the library waits three seconds
    # against guessing; the tests' wrong passwords need no such wait).
    handler.auth_failed_timeout = 0

    server = FTPServer(('127.0.0.1', 0), handler)
    tmp = args.ready + '.tmp'
    with open(tmp, 'w') as f:
        f.write('ftps %d\n' % server.address[1])
    os.replace(tmp, args.ready)
    server.serve_forever()


if __name__ == '__main__':
    main()
