#!/usr/bin/env python3
"""Smoke checks of the HTTP(S) and FTPS test servers (tests/services/https,
tests/services/ftps). Run with "https" or "ftps" as argument. Skipped
(exit 77) without the service, failed under CI=true.
"""

import ftplib
import hashlib
import http.client
import io
import json
import os
import ssl
import sys
import unittest
import urllib.parse
import urllib.request

import service_env

REQUIRED = {
    'https': ('RT_HTTPS_URL', 'RT_HTTP_URL', 'RT_TEST_CA'),
    'ftps': ('RT_FTPS_HOST', 'RT_FTPS_PORT', 'RT_FTPS_USER', 'RT_FTPS_PASSWORD', 'RT_FTPS_ROOT', 'RT_TEST_CA'),
}
SYSTEM_BUNDLE = '/etc/ssl/certs/ca-certificates.crt'


def expected_download(size):
    return bytes(i % 251 for i in range(size))


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class HttpsTest(unittest.TestCase):
    def setUp(self):
        self.base = os.environ['RT_HTTPS_URL']
        self.context = ssl.create_default_context(cafile=os.environ['RT_TEST_CA'])

    def get(self, path, data=None, headers=None, method=None, opener=None):
        request = urllib.request.Request(self.base + path, data=data, headers=headers or {}, method=method)
        open_ = opener.open if opener else lambda r, **kw: urllib.request.urlopen(r, context=self.context, **kw)
        return open_(request, timeout=30)

    def test_certificate_is_refused_without_the_test_authority(self):
        empty_store = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        with self.assertRaises(urllib.error.URLError):
            urllib.request.urlopen(self.base + '/echo', context=empty_store, timeout=30)

    @unittest.skipUnless(os.path.exists(SYSTEM_BUNDLE), 'no system store')
    def test_system_store_does_not_trust_the_test_authority(self):
        """The authority is handed to the clients, never added to the store of every process."""
        context = ssl.create_default_context(cafile=SYSTEM_BUNDLE)
        with self.assertRaises(urllib.error.URLError) as e:
            urllib.request.urlopen(self.base + '/echo', context=context, timeout=30)
        self.assertIsInstance(e.exception.reason, ssl.SSLCertVerificationError)

    def test_echo_of_query_and_headers(self):
        with self.get('/echo?a=x%20y&b=%E9', headers={'Authorization': 'Bearer tok'}) as r:
            reply = json.load(r)
        self.assertEqual(reply['method'], 'GET')
        self.assertEqual(reply['query'], 'a=x%20y&b=%E9')
        self.assertEqual(reply['args'][0], ['a', 'x y'])
        self.assertIn(['Authorization', 'Bearer tok'], reply['headers'])

    def test_echo_of_post_body_and_multipart_order(self):
        with self.get('/echo', data='é=1&x'.encode(), headers={'Content-Type': 'text/plain'}) as r:
            reply = json.load(r)
        self.assertEqual((reply['method'], reply['body'], reply['body_size']), ('POST', 'é=1&x', 6))
        boundary = 'b0undary'
        parts = [('file', 'a.bin', 'application/octet-stream', bytes(range(256))),
                 ('champ', None, None, 'valeur é'.encode())]
        data = b''
        for name, filename, ctype, content in parts:
            data += b'--' + boundary.encode() + b'\r\n'
            data += ('Content-Disposition: form-data; name="%s"' % name).encode()
            if filename:
                data += ('; filename="%s"\r\nContent-Type: %s' % (filename, ctype)).encode()
            data += b'\r\n\r\n' + content + b'\r\n'
        data += b'--' + boundary.encode() + b'--\r\n'
        with self.get('/echo', data=data, headers={'Content-Type': 'multipart/form-data; boundary=' + boundary}) as r:
            reply = json.load(r)
        self.assertEqual([(p['name'], p['filename'], p['size']) for p in reply['parts']],
                         [('file', 'a.bin', 256), ('champ', None, 9)])
        self.assertEqual(reply['parts'][1]['text'], 'valeur é')

    def test_head_with_and_without_length(self):
        host = urllib.parse.urlsplit(self.base)
        for length, expected in (('1', '1234'), ('0', None)):
            conn = http.client.HTTPSConnection(host.hostname, host.port, context=self.context, timeout=30)
            conn.request('HEAD', '/download?size=1234&length=' + length)
            r = conn.getresponse()
            self.assertEqual((r.status, r.getheader('Content-Length'), r.read()), (200, expected, b''))
            conn.close()

    def test_downloads_with_and_without_length(self):
        for length in ('1', '0'):
            with self.get('/download?size=300000&length=' + length) as r:
                self.assertEqual(r.read(), expected_download(300000))

    def test_large_download(self):
        size = 20 * 1024 * 1024
        digest, total = hashlib.sha256(), 0
        with self.get('/download?size=%d' % size) as r:
            while chunk := r.read(1 << 20):
                digest.update(chunk)
                total += len(chunk)
        self.assertEqual(total, size)
        block = expected_download(251 * 4096)
        ref = hashlib.sha256()
        for off in range(0, size, len(block)):
            ref.update(block[:size - off])
        self.assertEqual(digest.hexdigest(), ref.hexdigest())

    def test_truncated_download_is_short(self):
        with self.assertRaises(http.client.IncompleteRead):
            with self.get('/truncated?size=1000') as r:
                r.read()

    def test_redirects_and_statuses(self):
        with self.get('/redirect/3') as r:
            self.assertEqual(json.load(r)['path'], '/echo')
        opener = urllib.request.build_opener(urllib.request.HTTPSHandler(context=self.context), NoRedirect)
        with self.assertRaises(urllib.error.HTTPError) as e:
            self.get('/redirect?to=/xml&code=301', opener=opener)
        self.assertEqual((e.exception.code, e.exception.headers['Location']), (301, '/xml'))
        for code in (404, 500):
            with self.assertRaises(urllib.error.HTTPError) as e:
                self.get('/status/%d' % code)
            self.assertEqual(e.exception.code, code)
        with self.assertRaises(urllib.error.HTTPError) as e:
            self.get('/nothing-here')
        self.assertEqual(e.exception.code, 404)

    def test_slow_and_stalled_replies(self):
        with self.get('/slow?delay=0.3') as r:
            self.assertEqual(r.read(), b'slow')
        host = urllib.parse.urlsplit(self.base)
        conn = http.client.HTTPSConnection(host.hostname, host.port, context=self.context, timeout=1)
        conn.request('GET', '/stall?bytes=5&seconds=30')
        r = conn.getresponse()
        self.assertEqual(r.read(5), expected_download(5))
        with self.assertRaises(TimeoutError):
            r.read(1)
        conn.close()

    def test_plain_http_port(self):
        with urllib.request.urlopen(os.environ['RT_HTTP_URL'] + '/xml', timeout=30) as r:
            self.assertIn('Épreuve'.encode(), r.read())


class FtpsTest(unittest.TestCase):
    def connect(self):
        context = ssl.create_default_context(cafile=os.environ['RT_TEST_CA'])
        ftp = ftplib.FTP_TLS(context=context, timeout=30)
        ftp.connect(os.environ['RT_FTPS_HOST'], int(os.environ['RT_FTPS_PORT']))
        ftp.login(os.environ['RT_FTPS_USER'], os.environ['RT_FTPS_PASSWORD'])
        ftp.prot_p()
        return ftp

    def test_upload_list_download_rename_delete(self):
        data = bytes(range(256)) * 79  # 20,224 bytes
        with self.connect() as ftp:
            ftp.storbinary('STOR smoke.bin', io.BytesIO(data), blocksize=16384)
            self.assertIn('smoke.bin', ftp.nlst())
            with open(os.path.join(os.environ['RT_FTPS_ROOT'], 'smoke.bin'), 'rb') as f:
                self.assertEqual(f.read(), data)
            out = io.BytesIO()
            ftp.retrbinary('RETR smoke.bin', out.write)
            self.assertEqual(out.getvalue(), data)
            ftp.rename('smoke.bin', 'smoke2.bin')
            # A listing that is not empty: an empty TLS data transfer can be closed by the
            # server before the client's handshake has settled, which the client reports as an
            # error of its own.
            ftp.storbinary('STOR keep.bin', io.BytesIO(b'k'))
            ftp.delete('smoke2.bin')
            names = ftp.nlst()
            self.assertIn('keep.bin', names)
            self.assertNotIn('smoke2.bin', names)
            ftp.delete('keep.bin')

    def test_plain_ftp_is_refused(self):
        ftp = ftplib.FTP(timeout=30)
        ftp.connect(os.environ['RT_FTPS_HOST'], int(os.environ['RT_FTPS_PORT']))
        with self.assertRaises(ftplib.error_perm):
            ftp.login(os.environ['RT_FTPS_USER'], os.environ['RT_FTPS_PASSWORD'])
        ftp.close()


if __name__ == '__main__':
    which = sys.argv[1] if len(sys.argv) > 1 else ''
    if which not in REQUIRED:
        sys.exit('usage: test_services.py https|ftps')
    service_env.require(REQUIRED[which])
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(HttpsTest if which == 'https' else FtpsTest)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
