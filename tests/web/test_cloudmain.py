#!/usr/bin/env python3
"""Protocol tests of the web database script (resources/web/cloudMain.php).

Posts the bodies the program sends to the running script (started by
tests/services/webdb; RT_WEBDB_* in the environment) and checks the JSON
replies. Skipped (exit 77) without the service, failed under CI=true.
"""

import copy
import hashlib
import hmac
import http.client
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

import service_env
import uuid

REQUIRED = ('RT_WEBDB_URL', 'RT_WEBDB_CONNECT', 'RT_WEBDB_PROFILE', 'RT_WEBDB_CODE')

# The characters the program replaces by tokens in a command's text.
TOKENS = {'"': '|DQ|', '#': '|DI|', '%': '|PC|', '&': '|AND|', "'": '|SQ|',
          '+': '|PL|', '-': '|MI|', '=': '|EQ|', '?': '|QU|', '|': '|OR|'}


def escape(text):
    return ''.join(TOKENS.get(c, c) for c in text)


def quote(text):
    """An SQL text literal as the program writes it: quotes doubled, nothing else."""
    return "'" + text.replace("'", "''") + "'"


def body(session, commands):
    """The request body: session, then the numbered commands, as UTF-8 bytes."""
    out = 'session=%s' % session
    for n, (ctype, text) in enumerate(commands, 1):
        out += '&cmd%d=%d|%s' % (n, ctype, escape(text))
    return out.encode('utf-8')


class Script:
    def __init__(self):
        self.url = os.environ['RT_WEBDB_URL']
        self.profile = os.environ['RT_WEBDB_PROFILE']
        self.code = os.environ['RT_WEBDB_CODE']
        self.connect_text = os.environ['RT_WEBDB_CONNECT']
        self.source = None  # the loopback address requests come from, when not the usual one

    def at(self, address):
        """The same script reached from another loopback address (127.0.0.0/8)."""
        other = copy.copy(self)
        other.source = address
        return other

    def post_raw(self, data):
        headers = {'Content-Type': 'application/x-www-form-urlencoded', 'User-Agent': 'curl/7.64.1'}
        if self.source:
            url = urllib.parse.urlsplit(self.url)
            connection = http.client.HTTPConnection(url.hostname, url.port, timeout=60, source_address=(self.source, 0))
            try:
                connection.request('POST', url.path, body=data, headers=headers)
                reply = connection.getresponse()
                return reply.status, reply.read()
            finally:
                connection.close()
        request = urllib.request.Request(self.url, data=data, method='POST', headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=60) as reply:
                return reply.status, reply.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def post(self, session, commands):
        status, data = self.post_raw(body(session, commands))
        assert status == 200, (status, data[:500])
        replies = json.loads(data.decode('utf-8'))
        assert isinstance(replies, list) and len(replies) == len(commands), replies
        for (ctype, _), reply in zip(commands, replies):
            assert reply['cmd'] == ctype, (ctype, reply)
        return replies

    def connect(self):
        reply, = self.post(0, [(6, self.connect_text)])
        assert reply['return'] == 0, reply
        return reply['session']

    def login(self, session=None, code=None, name=None):
        session = session or self.connect()
        reply, = self.post(session, [(7, '%s/%s' % (name or self.profile, self.code if code is None else code))])
        return session, reply


class CloudMainTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Script()
        cls.session, reply = cls.s.login()
        assert reply['return'] == 0, reply

    def run1(self, ctype, text, session=None):
        reply, = self.s.post(session or self.session, [(ctype, text)])
        return reply

    def ok(self, ctype, text, session=None):
        reply = self.run1(ctype, text, session)
        self.assertEqual(reply['return'], 0, reply)
        return reply

    def table_name(self):
        return 'T_' + uuid.uuid4().hex[:10]

    # --- sessions and authentication -------------------------------------------

    def test_only_post_is_served(self):
        with self.assertRaises(urllib.error.HTTPError) as e:
            urllib.request.urlopen(self.s.url, timeout=30)
        self.assertEqual(e.exception.code, 405)

    def test_connect_gives_a_new_random_token_each_time(self):
        a, b = self.s.connect(), self.s.connect()
        self.assertRegex(a, r'^[0-9a-f]{64}$')
        self.assertNotEqual(a, b)

    def test_statements_are_refused_without_a_logged_in_session(self):
        name = self.table_name()
        pending = self.s.connect()
        for session in ('-1', '0', '', '1', 'f' * 64, '../../etc/passwd', pending):
            with self.subTest(session=session):
                replies = self.s.post(session, [
                    (1, 'Create Table %s (Id int)' % name), (2, 'Select 1'), (3, 'Select 1'),
                    (4, 'Select 1'), (5, '')])
                for reply in replies:
                    self.assertEqual(reply['return'], -1, reply)
                    self.assertFalse({'record', 'table', 'fields', 'base', 'autoincrement'} & reply.keys())
        # Nothing ran: the table does not exist.
        self.assertEqual(self.ok(5, name)['base'], [])

    def test_profile_with_a_wrong_code_is_refused_and_statements_stay_refused(self):
        for text in ('%s/%s' % (self.s.profile, 'wrong'), '%s/' % self.s.profile, self.s.profile,
                     'nobody@example.org/%s' % self.s.code, '/%s' % self.s.code,
                     '%s/%s' % (self.s.profile, self.s.code + 'x')):
            with self.subTest(text=text):
                session = self.s.connect()
                reply, = self.s.post(session, [(7, text)])
                self.assertEqual(reply['return'], -1)
                self.assertNotIn('profile', reply)
                self.assertNotIn('tick', reply)
                self.assertEqual(self.run1(2, 'Select 1', session)['return'], -1)

    def test_profile_with_the_right_code_opens_the_session(self):
        session, reply = self.s.login()
        self.assertEqual(reply['return'], 0, reply)
        self.assertEqual(reply['profile'], int(os.environ.get('RT_WEBDB_PROFILE_ID', reply['profile'])))
        self.assertEqual(reply['tick'], '')  # carries no digest of the code
        self.assertEqual(reply['group'], os.environ.get('RT_WEBDB_GROUP', reply['group']))
        self.assertEqual(reply['access'], os.environ.get('RT_WEBDB_ACCESS', reply['access']))
        self.assertEqual(reply['key'], os.environ.get('RT_WEBDB_KEY', reply['key']))
        self.assertEqual(self.ok(2, 'Select 6*7', session)['record'], ['42'])

    def test_profile_name_ignores_ascii_case(self):
        _, reply = self.s.login(name=self.s.profile.upper())
        self.assertEqual(reply['return'], 0, reply)

    def test_a_failed_profile_closes_an_open_session(self):
        session, reply = self.s.login()
        self.assertEqual(reply['return'], 0)
        _, reply = self.s.login(session, code='wrong')
        self.assertEqual(reply['return'], -1)
        self.assertEqual(self.run1(2, 'Select 1', session)['return'], -1)

    def test_repeated_failures_drop_the_session(self):
        session = self.s.connect()
        for _ in range(5):
            self.assertEqual(self.s.login(session, code='wrong')[1]['return'], -1)
        # Even the right code cannot open it any more.
        self.assertEqual(self.s.login(session)[1]['return'], -1)

    def test_session_opened_from_an_authorised_session_shares_its_profile(self):
        reply, = self.s.post(self.session, [(6, self.s.connect_text)])
        second = reply['session']
        self.assertNotEqual(second, self.session)
        self.assertEqual(self.ok(2, 'Select 1', second)['record'], ['1'])
        # From a session that did not log in, the new one is not authorised either.
        pending = self.s.connect()
        reply, = self.s.post(pending, [(6, self.s.connect_text)])
        self.assertEqual(self.run1(2, 'Select 1', reply['session'])['return'], -1)

    def test_profile_needs_a_session(self):
        reply, = self.s.post(-1, [(7, '%s/%s' % (self.s.profile, self.s.code))])
        self.assertEqual(reply['return'], -1)
        self.assertNotIn('profile', reply)

    # --- command forms -----------------------------------------------------------

    def test_query_answers_the_autoincrement(self):
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int not null auto_increment, Nom varchar(20), Primary Key (Id))' % t)
        self.assertEqual(self.ok(1, "Insert Into %s (Nom) Values ('a')" % t)['autoincrement'], 1)
        self.assertEqual(self.ok(1, "Insert Into %s (Nom) Values ('b')" % t)['autoincrement'], 2)
        self.assertEqual(self.ok(1, "Update %s Set Nom='c' Where Id=1" % t)['autoincrement'], 0)
        self.ok(1, 'Drop Table %s' % t)

    def test_select_record_texts_and_nulls(self):
        reply = self.ok(2, "Select 12, NULL, 'abc', 1.5, CAST('2024-01-31' AS DATE), ''")
        self.assertEqual(reply['record'], ['12', '', 'abc', '1.5', '2024-01-31', ''])
        # No row: no record, and no failure.
        reply = self.ok(2, 'Select 1 From DUAL Where 1 = 0')
        self.assertNotIn('record', reply)

    def test_select_rows_and_fields(self):
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int not null, Nom varchar(20) not null, Code char(5), Prix double, '
                   'Jour date, Quand datetime, Maj timestamp null, Nb tinyint, Gros bigint, Court smallint, '
                   'Note text, Montant decimal(10,2), Primary Key (Id))' % t)
        self.ok(1, "Insert Into %s Values (1,'Ésa','A1',2.5,'2024-01-31','2024-01-31 10:11:12',NULL,4,"
                   "12345678901,-3,'long text',12.5), (2,'Bob',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)" % t)
        rows = self.ok(3, 'Select * From %s Order By Id' % t)
        self.assertEqual(rows['table'], [
            ['1', 'Ésa', 'A1', '2.5', '2024-01-31', '2024-01-31 10:11:12', '', '4', '12345678901', '-3',
             'long text', '12.50'],
            ['2', 'Bob', '', '', '', '', '', '', '', '', '', '']])
        self.assertNotIn('fields', rows)
        reply = self.ok(4, 'Select * From %s Order By Id' % t)
        self.assertEqual(reply['table'], rows['table'])
        fields = [(f['name'], f['type'], f['length']) for f in reply['fields']]
        self.assertEqual(fields, [
            ('Id', 3, 11), ('Nom', 253, 20), ('Code', 254, 5), ('Prix', 5, 22), ('Jour', 10, 10),
            ('Quand', 12, 19), ('Maj', 7, 19), ('Nb', 1, 4), ('Gros', 8, 20), ('Court', 2, 6),
            ('Note', 252, 65535), ('Montant', 246, 12)])
        empty = self.ok(4, 'Select Id, Nom From %s Where Id < 0' % t)
        self.assertEqual(empty['table'], [])
        self.assertEqual([f['name'] for f in empty['fields']], ['Id', 'Nom'])
        self.ok(1, 'Drop Table %s' % t)

    def test_base_lists_tables_with_six_column_texts(self):
        t = self.table_name()
        self.ok(1, "Create Table %s (Id int not null auto_increment, Tps_Manche1 int null, "
                   "Nom varchar(20) not null default 'abc', Montant decimal(10,2), Code char(0), "
                   "Primary Key (Id))" % t)
        whole = self.ok(5, '')['base']
        mine = [b for b in whole if b['table'] == t]
        self.assertEqual(len(mine), 1)
        self.assertEqual(mine[0]['columns'], [
            ['Id', 'int(11)', 'NO', 'PRI', None, 'auto_increment'],
            ['Tps_Manche1', 'int(11)', 'YES', '', None, ''],
            ['Nom', 'varchar(20)', 'NO', '', 'abc', ''],
            ['Montant', 'decimal(10,2)', 'YES', '', None, ''],
            ['Code', 'char(0)', 'YES', '', None, '']])
        one = self.ok(5, t)['base']
        self.assertEqual([b['table'] for b in one], [t])
        self.assertEqual(self.ok(5, "x' Or '1'='1")['base'], [])
        self.ok(1, 'Drop Table %s' % t)

    def test_base_leaves_out_a_broken_view_and_says_so(self):
        prefix = self.table_name()
        t, v, gone = prefix + '_t', prefix + '_v', prefix + '_g'
        self.ok(1, 'Create Table %s (Id int not null, Primary Key (Id))' % t)
        self.ok(1, 'Create Table %s (Id int not null, Primary Key (Id))' % gone)
        self.ok(1, 'Create View %s As Select Id From %s' % (v, gone))
        self.ok(1, 'Drop Table %s' % gone)
        try:
            reply = self.run1(5, prefix + '%')
            self.assertEqual(reply['return'], -1, reply)
            self.assertEqual([b['table'] for b in reply['base']], [t])
        finally:
            self.ok(1, 'Drop View %s' % v)
            self.ok(1, 'Drop Table %s' % t)

    def test_unknown_command_type_is_answered_as_a_failure(self):
        replies = self.s.post(self.session, [(9, 'Select 1'), (2, 'Select 1')])
        self.assertEqual([r['return'] for r in replies], [-1, 0])

    # --- batches -------------------------------------------------------------------

    def test_batch_is_answered_in_command_order(self):
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int not null auto_increment, Nom varchar(20), Primary Key (Id))' % t)
        replies = self.s.post(self.session, [
            (1, "Insert Into %s (Nom) Values ('a')" % t),
            (1, "Insert Into %s (Nom) Values ('b')" % t),
            (2, 'Select Count(*) From %s' % t),
            (3, 'Select Id, Nom From %s Order By Id' % t),
            (1, "Insert Into %s (Nom) Values ('c')" % t),
            (4, 'Select Nom From %s Where Id = 3' % t),
            (5, t)])
        self.assertEqual([r['return'] for r in replies], [0] * 7)
        self.assertEqual(replies[0]['autoincrement'], 1)
        self.assertEqual(replies[1]['autoincrement'], 2)
        self.assertEqual(replies[2]['record'], ['2'])
        self.assertEqual(replies[3]['table'], [['1', 'a'], ['2', 'b']])
        self.assertEqual(replies[4]['autoincrement'], 3)
        self.assertEqual(replies[5]['table'], [['c']])
        self.assertEqual(replies[6]['base'][0]['table'], t)
        self.ok(1, 'Drop Table %s' % t)

    def test_a_failing_command_does_not_stop_the_batch(self):
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int not null, Primary Key (Id))' % t)
        replies = self.s.post(self.session, [
            (1, 'Insert Into %s Values (1)' % t),
            (1, 'Insert Into %s Values (1)' % t),  # duplicate key
            (1, 'Insert Into Missing_%s Values (1)' % t),
            (1, 'Insert Into %s Values (2)' % t),
            (2, 'Select Count(*) From %s' % t)])
        self.assertEqual([r['return'] for r in replies], [0, -1, -1, 0, 0])
        self.assertEqual(replies[4]['record'], ['2'])
        self.ok(1, 'Drop Table %s' % t)

    def test_large_batch_in_one_request(self):
        # More commands than PHP's default limit of form variables (1000).
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int not null, Nom varchar(40), Primary Key (Id))' % t)
        commands = [(1, "Insert Into %s Values (%d, 'nom-%d = %d%%')" % (t, i, i, i)) for i in range(1, 1501)]
        replies = self.s.post(self.session, commands)
        self.assertTrue(all(r['return'] == 0 for r in replies))
        rows = self.ok(3, 'Select Id, Nom From %s Order By Id' % t)['table']
        self.assertEqual(len(rows), 1500)
        self.assertEqual(rows[1499], ['1500', 'nom-1500 = 1500%'])
        self.ok(1, 'Drop Table %s' % t)

    def test_transaction_inside_one_batch_rolls_back(self):
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int not null, Primary Key (Id)) ENGINE = InnoDB' % t)
        replies = self.s.post(self.session, [
            (1, 'Start Transaction'), (1, 'Insert Into %s Values (1)' % t), (1, 'Rollback'),
            (2, 'Select Count(*) From %s' % t)])
        self.assertEqual(replies[3]['record'], ['0'])
        self.ok(1, 'Drop Table %s' % t)

    # --- texts -------------------------------------------------------------------

    def test_session_runs_utf8mb4_without_backslash_escapes(self):
        record = self.ok(2, 'Select @@SESSION.sql_mode, @@character_set_client, '
                            '@@character_set_connection, @@character_set_results')['record']
        self.assertIn('NO_BACKSLASH_ESCAPES', record[0].split(','))
        self.assertEqual(record[1:], ['utf8mb4'] * 3)

    def test_tokens_are_decoded(self):
        text = '"#%&\'+-=?|'
        self.assertEqual(self.ok(2, 'Select %s' % quote(text))['record'], [text])
        # A text that itself looks like a token comes back as it was.
        for text in ('|SQ|', 'a|EQ|b', '||', '|AND', '|OR|'):
            with self.subTest(text=text):
                self.assertEqual(self.ok(2, 'Select %s' % quote(text))['record'], [text])
        # The body on the wire holds the tokens, not the characters.
        self.assertEqual(body(42, [(1, "Delete From T Where Code='A-1'")]),
                         b'session=42&cmd1=1|Delete From T Where Code|EQ||SQ|A|MI|1|SQ|')

    def test_texts_round_trip_through_a_table(self):
        values = ["O'Brien", 'back\\slash', 'abc\\', '\\', '\\\'', 'é', '€', 'Prix 5€ é', '"quoted"',
                  '50% + 1 = ?', '#1 & co', 'a|SQ|b', 'ça «»', 'tab\there', 'line\nbreak', '日本', '😀']
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int not null, Val varchar(40) not null, Primary Key (Id)) '
                   'CHARACTER SET utf8mb4' % t)
        self.ok(1, 'Insert Into %s Values %s' % (t, ','.join(
            '(%d, %s)' % (i, quote(v)) for i, v in enumerate(values))))
        rows = self.ok(3, 'Select Val, HEX(Val), CHAR_LENGTH(Val) From %s Order By Id' % t)['table']
        self.assertEqual([r[0] for r in rows], values)
        # Stored as the characters themselves, not as doubly encoded bytes.
        self.assertEqual([r[1] for r in rows], [v.encode('utf-8').hex().upper() for v in values])
        self.assertEqual([int(r[2]) for r in rows], [len(v) for v in values])
        for i, v in enumerate(values):
            with self.subTest(value=v):
                self.assertEqual(self.ok(2, 'Select Id From %s Where Val = %s' % (t, quote(v)))['record'], [str(i)])
        self.ok(1, 'Drop Table %s' % t)

    def test_text_that_is_not_utf8_is_refused(self):
        replies = json.loads(self.s.post_raw(
            ('session=%s&cmd1=2|Select ' % self.session).encode() + b'\xe9t\xe9&cmd2=2|Select 1')[1])
        self.assertEqual([r['return'] for r in replies], [-1, 0])

    def test_one_statement_per_command(self):
        t = self.table_name()
        self.ok(1, 'Create Table %s (Id int)' % t)
        self.assertEqual(self.run1(1, 'Select 1; Drop Table %s' % t)['return'], -1)
        self.assertEqual(len(self.ok(5, t)['base']), 1)
        self.ok(1, 'Drop Table %s' % t)

    # --- a whole table -----------------------------------------------------------

    def test_table_written_and_read_back(self):
        t = self.table_name()
        self.ok(1, 'Create Table %s\n(\nId\tint\tnot null\tauto_increment,\nNom\tvarchar(20)\t\t,\n'
                   'Tps\tint\t\t,\nJour\tdate\t\t\n, Primary Key (Id)\n) ENGINE = MYISAM' % t)
        rows = [['1', "D'Artagnan", '61230', '2024-02-01'], ['2', 'Zoë \\ Ünal', '', ''],
                ['3', 'Müller-Lüdenscheidt', '-2', '2023-12-31']]

        def literal(v, numeric):
            return 'NULL' if v == '' else (v if numeric else quote(v))

        self.ok(1, 'Insert Into %s (Id,Nom,Tps,Jour) Values %s' % (t, ','.join(
            '(%s,%s,%s,%s)' % (literal(r[0], True), literal(r[1], False), literal(r[2], True), literal(r[3], False))
            for r in rows)))
        self.assertEqual(self.ok(4, 'Select * From %s Order By Id' % t)['table'], rows)
        self.ok(1, "Replace Into %s (Id,Nom,Tps,Jour) Values (2,'Zoë','70000',NULL)" % t)
        self.ok(1, 'Delete From %s Where Id = 3' % t)
        self.assertEqual(self.ok(3, 'Select * From %s Order By Id' % t)['table'],
                         [rows[0], ['2', 'Zoë', '70000', '']])
        self.ok(1, 'Truncate %s' % t)
        self.assertEqual(self.ok(3, 'Select * From %s' % t)['table'], [])
        self.ok(1, 'Drop Table %s' % t)


DOCROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'web')


def hash_code(code, cost=4):
    """The access-code hash the settings hold (bcrypt; cost 4 keeps tests fast)."""
    return subprocess.run(['php', '-r', 'echo password_hash(getenv("CODE"), PASSWORD_BCRYPT, ["cost" => %d]);' % cost],
                          env=dict(os.environ, CODE=code), capture_output=True, text=True, check=True).stdout


def announced_wait(reply):
    """The wait a refused try is told, 0 when the try was made."""
    error = reply.get('error', '')
    return int(error.split()[-2]) if error.startswith("Trop d'essais") else 0


class PrivateServer:
    """The script under a php -S of its own, over the test MariaDB, configured
    by the environment variables given (CLOUDMAIN_*), so that a test can
    attack it, lower its limits and look into its session folder."""

    def __init__(self, **settings):
        self.folder = tempfile.TemporaryDirectory()
        self.sessions = os.path.join(self.folder.name, 'sessions')
        env = dict(os.environ, CLOUDMAIN_CONFIG=os.path.join(self.folder.name, 'none.php'),
                   CLOUDMAIN_DB_HOST=os.environ['RT_MYSQL_HOST'], CLOUDMAIN_DB_PORT=os.environ['RT_MYSQL_PORT'],
                   CLOUDMAIN_DB_USER=os.environ['RT_MYSQL_USER'], CLOUDMAIN_DB_PASSWORD=os.environ['RT_MYSQL_PASSWORD'],
                   CLOUDMAIN_DB_NAME=os.environ['RT_MYSQL_DATABASE'], CLOUDMAIN_SECRET=uuid.uuid4().hex * 2,
                   CLOUDMAIN_SESSION_DIR=self.sessions)
        env.update({k: str(v) for k, v in settings.items()})
        env.pop('PHP_CLI_SERVER_WORKERS', None)  # one process serves every request
        # A free port is free only until another process takes it: a server
        # that did not get its port (another test's listener answers there)
        # is started again on another one.
        for _ in range(5):
            with socket.socket() as sock:
                sock.bind(('127.0.0.1', 0))
                port = sock.getsockname()[1]
            self.process = subprocess.Popen(['php', '-d', 'display_errors=0', '-S', '127.0.0.1:%d' % port, '-t', DOCROOT],
                                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if self._serving(port):
                break
            self.process.terminate()
            self.process.wait()
        else:
            raise RuntimeError('php -S did not start')
        self.script = Script()
        self.script.url = 'http://127.0.0.1:%d/cloudMain.php' % port
        self.script.profile = env.get('CLOUDMAIN_PROFILE', self.script.profile)

    def _serving(self, port):
        """Whether this server's php answers HTTP on the port."""
        for _ in range(100):
            if self.process.poll() is not None:
                return False
            try:
                with socket.create_connection(('127.0.0.1', port), timeout=5) as probe:
                    probe.sendall(b'HEAD /none HTTP/1.0\r\n\r\n')
                    return probe.recv(5) == b'HTTP/' and self.process.poll() is None
            except OSError:
                time.sleep(0.1)
        return False

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.folder.cleanup()

    def processor_time(self):
        """Seconds of processor time the server (one process) has used."""
        with open('/proc/%d/stat' % self.process.pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')

    def records(self, prefix):
        return sorted(f for f in os.listdir(self.sessions) if f.startswith(prefix)) if os.path.isdir(self.sessions) else []


def needs_private_server(test):
    if not (os.environ.get('RT_MYSQL_HOST') and shutil.which('php')):
        test.skipTest('needs RT_MYSQL_* and php')


class SettingsFromEnvironmentTest(unittest.TestCase):
    """The script configured by CLOUDMAIN_* variables alone, without a settings file."""

    def setUp(self):
        needs_private_server(self)
        code = 'Env é/&=' + uuid.uuid4().hex[:8]
        self.server = PrivateServer(CLOUDMAIN_PROFILE='env@example.org', CLOUDMAIN_ACCESS_HASH=hash_code(code),
                                    CLOUDMAIN_PROFILE_GROUP='CR')
        self.script = self.server.script
        self.script.code = code

    def tearDown(self):
        self.server.close()

    def test_login_and_select(self):
        session, reply = self.script.login()
        self.assertEqual((reply['return'], reply['profile'], reply['group']), (0, 1, 'CR'))
        reply, = self.script.post(session, [(2, 'Select DATABASE()')])
        self.assertEqual(reply['record'], [os.environ['RT_MYSQL_DATABASE']])
        self.assertEqual(self.script.login(code='wrong')[1]['return'], -1)
        # The folder the script made for its sessions is its own.
        self.assertEqual(os.stat(self.server.sessions).st_mode & 0o777, 0o700)

    def test_without_a_secret_no_session_is_opened(self):
        self.server.close()
        self.server = PrivateServer(CLOUDMAIN_SECRET='', CLOUDMAIN_PROFILE='env@example.org',
                                    CLOUDMAIN_ACCESS_HASH=hash_code('x'))
        reply, = self.server.script.post(0, [(6, 'WEB')])
        self.assertEqual(reply['return'], -1)


def mariadb(sql, database=None):
    """Runs statements on the test MariaDB as its administrator."""
    command = ['mariadb', '--no-defaults', '-h', os.environ['RT_MYSQL_HOST'], '-P', os.environ['RT_MYSQL_PORT'],
               '-u', os.environ['RT_MYSQL_USER']] + ([database] if database else [])
    subprocess.run(command, input=sql, text=True, check=True, capture_output=True,
                   env=dict(os.environ, MYSQL_PWD=os.environ['RT_MYSQL_PASSWORD']))


class RightsTest(unittest.TestCase):
    """With "rights" set, a profile outside the governing group changes only
    the events the competitions list lets it change, one by its code."""

    EVENTS = """
        CREATE TABLE Evenement (Code INT PRIMARY KEY, Nom VARCHAR(40), Code_comite VARCHAR(4), Club VARCHAR(30),
                                Code_club VARCHAR(10), Etat_inscription INT, Lock_flag VARCHAR(5));
        CREATE TABLE Epreuve (Code_evenement INT, Code_epreuve INT, Info VARCHAR(20));
        CREATE TABLE Club (Matric VARCHAR(10), Code_comite VARCHAR(4), Nom_reduit VARCHAR(30));
        INSERT INTO Evenement VALUES (1, 'Un', 'AL', 'ESF Val', '456', 0, NULL), (2, 'Deux', 'SA', 'CS Mont', '789', 0, NULL);
        INSERT INTO Epreuve VALUES (1, 1, 'PRIVE'), (2, 1, 'FIS');
        INSERT INTO Club VALUES ('M1', 'SA', 'CS Mont'), ('M2', 'AL', 'Autre');
    """

    def setUp(self):
        needs_private_server(self)
        self.database = 'rt_rights_' + uuid.uuid4().hex[:8]
        mariadb('CREATE DATABASE %s;' % self.database)
        mariadb(self.EVENTS, self.database)
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.close()
        mariadb('DROP DATABASE IF EXISTS %s;' % self.database)

    def start(self, rights, group, access):
        if self.server:
            self.server.close()
        code = 'c0de-' + uuid.uuid4().hex[:8]
        self.server = PrivateServer(CLOUDMAIN_DB_NAME=self.database, CLOUDMAIN_RIGHTS=rights,
                                    CLOUDMAIN_PROFILE='p@example.org', CLOUDMAIN_ACCESS_HASH=hash_code(code),
                                    CLOUDMAIN_PROFILE_GROUP=group, CLOUDMAIN_PROFILE_ACCESS=access)
        self.server.script.code = code
        session, reply = self.server.script.login()
        self.assertEqual(reply['return'], 0, reply)
        return session

    def allowed(self, session, sql):
        reply, = self.server.script.post(session, [(1, sql)])
        return reply['return'] == 0

    def test_rights_of_each_profile(self):
        register = 'Update Evenement Set Etat_inscription = 1 Where Code = %d'
        rename = "Update Evenement Set Nom = 'x' Where Code = %d"
        cases = [
            # rights, group, access, statement, allowed
            ('kvb', 'KVB', '', 'Delete From Evenement Where Code = 99', True),
            ('kvb', 'CR', 'XX, AL', register % 1, True),
            ('kvb', 'CR', 'XX, AL', register % 2, False),
            ('kvb', 'CLUB', 'M1', rename % 2, True),
            ('kvb', 'CLUB', 'M1', rename % 1, False),
            ('kvb', 'CLUB', 'M1', 'Delete From Evenement Where Code = 2', False),
            ('kvb', 'CLUB', 'M1', "Update Evenement Set Nom = 'x' Where Code = 2 Or Code = 1", False),
            ('kvb', 'CLUB', 'M1', "Update Evenement Set Nom = 'Where Code = 2' Where Code = 1", False),
            ('kvb', 'CLUB', 'M1', "Insert Into Evenement (Code) Values (3)", False),
            ('kvb', 'CLUB', 'M1', "Update Club Set Nom_reduit = 'Evenement' Where Matric = 'M2'", True),
            ('qrx', 'VKTRN', '', 'Delete From Evenement Where Code = 99', True),
            ('qrx', 'ESF', '789', register % 2, True),
            ('qrx', 'ESF', '789', "Update Evenement Set Club = 'E1', Lock_flag = 'T' Where Code = 2", True),
            ('qrx', 'ESF', '789', rename % 2, False),
            ('qrx', 'ESF', '000', register % 1, True),
            ('qrx', 'ESF', '000', rename % 1, True),
            ('qrx', 'ESF', '000', register % 2, False),
            ('none', 'CLUB', '', 'Delete From Evenement Where Code = 99', True),
        ]
        started = None
        for rights, group, access, sql, expected in cases:
            with self.subTest(rights=rights, group=group, access=access, sql=sql):
                if started != (rights, group, access):
                    session = self.start(rights, group, access)
                    started = (rights, group, access)
                self.assertEqual(self.allowed(session, sql), expected)
        # Selects are never ruled; refused statements changed nothing.
        reply, = self.server.script.post(session, [(3, 'Select Code, Nom From Evenement Order By Code')])
        self.assertEqual(reply['table'], [['1', 'x'], ['2', 'x']])


class NarrowingTest(unittest.TestCase):
    """On the national federation's database a profile reads only the
    competitors (and their addresses) the competitor window shows it."""

    TABLES = """
        CREATE TABLE Evenement (Code INT PRIMARY KEY, Code_comite VARCHAR(4), Club VARCHAR(30), Etat_inscription INT);
        CREATE TABLE Club (Matric VARCHAR(10), Code_comite VARCHAR(4), Nom_reduit VARCHAR(30));
        CREATE TABLE Resultat (Code_evenement INT, Code_coureur VARCHAR(15), Comite VARCHAR(5), Club VARCHAR(40));
        CREATE TABLE Resultat_Adresse (Code_evenement INT, Code_coureur VARCHAR(15), Ville VARCHAR(40));
        INSERT INTO Evenement VALUES (1, 'MB', 'ORG', 0), (2, 'MB', 'ORG', 1);
        INSERT INTO Club VALUES ('12', 'SA', 'C1'), ('13', 'MB', 'ORG');
        INSERT INTO Resultat VALUES (1, 'A', 'SA', 'C1'), (1, 'B', 'DA', 'C2'), (1, 'C', 'EQ', 'C3'),
                                    (1, 'D', 'MB', 'ORG'), (1, 'E', '', 'C5'), (2, 'F', 'DA', 'C2');
        INSERT INTO Resultat_Adresse VALUES (1, 'A', 'a'), (1, 'B', 'b'), (1, 'C', 'c'), (1, 'D', 'd'),
                                            (1, 'E', 'e'), (2, 'F', 'f');
    """

    def setUp(self):
        needs_private_server(self)
        self.database = 'rt_narrow_' + uuid.uuid4().hex[:8]
        mariadb('CREATE DATABASE %s;' % self.database)
        mariadb(self.TABLES, self.database)
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.close()
        mariadb('DROP DATABASE IF EXISTS %s;' % self.database)

    def codes(self, group, access, table='Resultat', rights='kvb'):
        if self.server:
            self.server.close()
        code = 'c0de-' + uuid.uuid4().hex[:8]
        self.server = PrivateServer(CLOUDMAIN_DB_NAME=self.database, CLOUDMAIN_RIGHTS=rights,
                                    CLOUDMAIN_PROFILE='p@example.org', CLOUDMAIN_ACCESS_HASH=hash_code(code),
                                    CLOUDMAIN_PROFILE_GROUP=group, CLOUDMAIN_PROFILE_ACCESS=access)
        self.server.script.code = code
        session, reply = self.server.script.login()
        self.assertEqual(reply['return'], 0, reply)
        rows, = self.server.script.post(session, [(3, 'Select Code_coureur From %s Order By Code_coureur' % table)])
        self.assertEqual(rows['return'], 0, rows)
        # The temporary tables went with the read: a write reaches the table.
        reply, = self.server.script.post(session, [(1, "Update Resultat Set Club = Club Where Code_coureur = 'Z'")])
        self.assertEqual(reply['return'], 0, reply)
        return ''.join(row[0] for row in rows['table'])

    def test_each_profile_reads_its_competitors_and_their_addresses(self):
        cases = [
            # group, access, rights, competitors read
            ('KVB', '', 'kvb', 'ABCDEF'),
            ('CR', 'SA, DA', 'kvb', 'ABCF'),
            ('CR', 'SA,', 'kvb', 'ACEF'),
            ('CR', 'XX, MB', 'kvb', 'ABCDEF'),
            ('CLUB', '12', 'kvb', 'AF'),
            ('CLUB', '13', 'kvb', 'ABCDEF'),
            ('CLUB', '', 'kvb', 'F'),
            ('CLUB', '', 'qrx', 'ABCDEF'),
        ]
        for group, access, rights, expected in cases:
            with self.subTest(group=group, access=access, rights=rights):
                self.assertEqual(self.codes(group, access, 'Resultat', rights), expected)
                self.assertEqual(self.codes(group, access, 'Resultat_Adresse', rights), expected)
        # A select into a record is narrowed too.
        self.codes('CR', 'SA, DA')
        reply, = self.server.script.post(self.server.script.login()[0], [(2, 'Select Count(*) From Resultat')])
        self.assertEqual(reply['record'], ['4'])


class AttackTest(unittest.TestCase):
    """Attacks on the running script: guessing access codes, planting
    sessions, flooding it with sessions, telling names apart by time."""

    def setUp(self):
        needs_private_server(self)
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.close()

    def start(self, cost=4, **settings):
        self.code = 'c0de-' + uuid.uuid4().hex[:8]
        server = PrivateServer(CLOUDMAIN_PROFILE='club@example.org', CLOUDMAIN_ACCESS_HASH=hash_code(self.code, cost),
                               **settings)
        server.script.code = self.code
        self.servers.append(server)
        return server.script

    def guess(self, script, name=None, code='wrong'):
        """One try from a session of its own: the reply to the profile command."""
        return script.login(code=code, name=name)[1]

    # --- guessing codes ------------------------------------------------------------

    def test_guesses_are_counted_per_name_and_address_across_sessions(self):
        script = self.start(CLOUDMAIN_FREE_FAILURES_PAIR=3, CLOUDMAIN_FAILURE_DELAY=600)
        for _ in range(3):
            self.assertEqual(self.guess(script)['error'], "Profil ou code d'accès incorrect")
        # Each new session is a new try of the same name: past the free ones,
        # even the right code must wait, and it is never checked meanwhile.
        reply = self.guess(script, code=self.code)
        self.assertEqual(reply['return'], -1)
        self.assertRegex(reply['error'], r"^Trop d'essais : réessayer dans \d+ s$")
        self.assertNotIn('profile', reply)
        self.assertEqual(self.guess(script, name=script.profile.upper(), code=self.code)['return'], -1)
        # Another name from the same address is still tried.
        self.assertEqual(self.guess(script, name='other@example.org')['error'], "Profil ou code d'accès incorrect")

    def test_the_owner_is_not_locked_out_from_another_address(self):
        # Six wrong codes for a known name, with the default limits: the
        # stranger's address waits, the owner's address logs in.
        script = self.start(CLOUDMAIN_FAILURE_DELAY=600)
        stranger = script.at('127.0.0.2')
        for _ in range(6):
            self.assertEqual(self.guess(stranger)['return'], -1)
        self.assertRegex(self.guess(stranger, code=self.code)['error'], r"^Trop d'essais")
        self.assertEqual(self.guess(script, code=self.code)['return'], 0)
        # Still so while the stranger keeps trying.
        self.assertRegex(self.guess(stranger)['error'], r"^Trop d'essais")
        self.assertEqual(self.guess(script, code=self.code)['return'], 0)

    def test_a_name_failed_from_many_addresses_gets_only_a_short_wait(self):
        # The setting asks for 600 s between the tries of each address; the
        # script holds it to 30 s.
        script = self.start(CLOUDMAIN_FREE_FAILURES_NAME=4, CLOUDMAIN_NAME_ADDRESSES=3, CLOUDMAIN_NAME_DELAY=600,
                            CLOUDMAIN_FAILURE_DELAY=600)
        strangers = [script.at('127.0.0.%d' % n) for n in range(2, 6)]
        for stranger in strangers:
            self.assertEqual(self.guess(stranger)['error'], "Profil ou code d'accès incorrect")
        wait = announced_wait(self.guess(strangers[0]))
        self.assertIn(wait, range(1, 31))
        # An address that has not failed tries at once, the owner's included.
        self.assertEqual(self.guess(script.at('127.0.0.9'))['error'], "Profil ou code d'accès incorrect")
        self.assertEqual(self.guess(script, code=self.code)['return'], 0)

    def test_the_short_wait_of_a_name_ends(self):
        # Every try below opens a session that stays pending: the cap of
        # pending sessions per address is not what this case is about (on a
        # slow machine the wait takes more rounds).
        script = self.start(CLOUDMAIN_FREE_FAILURES_NAME=2, CLOUDMAIN_NAME_ADDRESSES=2, CLOUDMAIN_NAME_DELAY=1,
                            CLOUDMAIN_FAILURE_DELAY=600, CLOUDMAIN_PENDING_PER_ADDRESS=100)
        for stranger in ('127.0.0.2', '127.0.0.3'):
            self.assertEqual(self.guess(script.at(stranger))['return'], -1)
        # The owner mistypes once: its next try waits at most the short
        # wait, whatever the strangers do meanwhile, and then succeeds.
        self.assertEqual(self.guess(script)['error'], "Profil ou code d'accès incorrect")
        deadline = time.monotonic() + 10
        while True:
            self.assertEqual(self.guess(script.at('127.0.0.2'))['return'], -1)
            reply = self.guess(script, code=self.code)
            if reply['return'] == 0:
                break
            self.assertEqual(announced_wait(reply), 1)
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.1)

    def test_guesses_are_counted_per_address_across_names(self):
        script = self.start(CLOUDMAIN_FREE_FAILURES_ADDRESS=4, CLOUDMAIN_FAILURE_DELAY=600)
        for n in range(4):
            self.assertEqual(self.guess(script, name='n%d@example.org' % n)['error'], "Profil ou code d'accès incorrect")
        reply = self.guess(script, code=self.code)
        self.assertRegex(reply['error'], r"^Trop d'essais")

    def test_the_wait_doubles_with_each_failure(self):
        script = self.start(CLOUDMAIN_FREE_FAILURES_PAIR=0, CLOUDMAIN_FAILURE_DELAY=2,
                            CLOUDMAIN_PENDING_PER_ADDRESS=1000)  # each try opens a session

        def announced():
            """The wait a try is told, 0 when the try was made (and failed)."""
            return announced_wait(self.guess(script))

        # Announced waits count from the last failure: a slow request sees
        # less of them, never more.
        self.assertEqual(announced(), 0)
        self.assertIn(announced(), range(1, 3))
        deadline = time.monotonic() + 20
        while announced() != 0:  # the second failure, once the wait is over
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.25)
        self.assertIn(announced(), range(3, 5))

    def test_a_right_code_clears_the_counts(self):
        script = self.start(CLOUDMAIN_FREE_FAILURES_PAIR=3, CLOUDMAIN_FAILURE_DELAY=600)
        for _ in range(2):
            self.assertEqual(self.guess(script)['error'], "Profil ou code d'accès incorrect")
        self.assertEqual(self.guess(script, code=self.code)['return'], 0)
        for _ in range(2):
            self.assertEqual(self.guess(script)['error'], "Profil ou code d'accès incorrect")
        self.assertEqual(self.guess(script, code=self.code)['return'], 0)

    def test_unknown_names_cost_as_much_as_wrong_codes(self):
        # Stored hashes of cost 11: the stand-in hash of an unknown name takes
        # the same cost, so the two failures cannot be told apart by time.
        # The work is read as the server's processor time, which the load of
        # the machine does not stretch.
        script = self.start(cost=11)
        server = self.servers[-1]
        self.guess(script, name='warm@example.org')

        def work(name):
            session = script.connect()
            before = server.processor_time()
            for _ in range(3):
                script.post(session, [(7, '%s/wrong' % name)])
            return server.processor_time() - before
        known, unknown = work(script.profile), work('nobody@example.org')
        self.assertGreater(unknown / known, 0.6, (known, unknown))
        self.assertLess(unknown / known, 1.7, (known, unknown))

    # --- sessions ----------------------------------------------------------------

    def test_planted_session_records_are_not_sessions(self):
        script = self.start()
        server = self.servers[-1]
        good, reply = script.login(code=self.code)
        self.assertEqual(reply['return'], 0)
        genuine, = server.records('s-')
        with open(os.path.join(server.sessions, genuine), 'rb') as f:
            mac, payload = f.read().split(b'\n', 1)
        planted = uuid.uuid4().hex * 2
        name = 's-%s.rec' % hashlib.sha256(planted.encode()).hexdigest()
        forged_mac = hmac.new(b'guessed secret', b'%s\n%s' % (name[:-4].encode(), payload), 'sha256').hexdigest()
        for content in (payload, mac + b'\n' + payload, forged_mac.encode() + b'\n' + payload,
                        mac + b'\n' + payload.replace(b'"failures":0', b'"failures":1')):
            with self.subTest(content=content[:20]):
                with open(os.path.join(server.sessions, name), 'wb') as f:
                    f.write(content)
                self.assertEqual(script.post(planted, [(2, 'Select 1')])[0]['return'], -1)
        # The genuine session, under its own name, still works.
        self.assertEqual(script.post(good, [(2, 'Select 1')])[0]['record'], ['1'])

    def test_the_session_folder_must_be_private(self):
        for make in ('open', 'link', 'other owner'):
            with self.subTest(folder=make):
                if make == 'other owner' and os.geteuid() != 0:
                    continue
                script = self.start()
                server = self.servers[-1]
                if make == 'open':
                    os.mkdir(server.sessions)
                    os.chmod(server.sessions, 0o777)
                elif make == 'link':
                    private = os.path.join(server.folder.name, 'elsewhere')
                    os.mkdir(private, 0o700)
                    os.symlink(private, server.sessions)
                else:
                    os.mkdir(server.sessions, 0o700)
                    os.chown(server.sessions, 65534, 65534)
                reply, = script.post(0, [(6, 'WEB')])
                self.assertEqual((reply['return'], reply['error']), (-1, 'Session impossible'))
                self.assertEqual(os.listdir(server.sessions), [])

    def test_sessions_without_login_are_capped_per_address(self):
        script = self.start(CLOUDMAIN_PENDING_PER_ADDRESS=3)
        server = self.servers[-1]
        # One request asking for many sessions.
        replies = script.post(0, [(6, 'WEB')] * 20)
        self.assertEqual([r['return'] for r in replies], [0] * 3 + [-1] * 17)
        self.assertEqual(replies[3]['error'], 'Trop de sessions en attente')
        self.assertEqual(len(server.records('p-')), 3)
        # A session that logs in no longer waits: it leaves room for one more.
        first = replies[0]['session']
        self.assertEqual(script.post(first, [(7, '%s/%s' % (script.profile, self.code))])[0]['return'], 0)
        self.assertEqual(script.post(0, [(6, 'WEB')] * 2)[0]['return'], 0)
        # An authorised session still opens sessions of its own.
        self.assertEqual(script.post(first, [(6, 'WEB')] * 5)[4]['return'], 0)

    def test_sessions_without_login_are_capped_in_all_the_oldest_making_room(self):
        script = self.start(CLOUDMAIN_PENDING_TOTAL=4)
        replies = script.post(0, [(6, 'WEB')] * 10)
        self.assertEqual([r['return'] for r in replies], [0] * 10)
        self.assertEqual(len(self.servers[-1].records('p-')), 4)
        logins = [script.post(r['session'], [(7, '%s/%s' % (script.profile, self.code))])[0]['return'] for r in replies]
        self.assertEqual(logins, [-1] * 6 + [0] * 4)

    def test_a_flood_of_sessions_does_not_keep_out_a_workstation(self):
        # Two addresses fill the pending sessions and keep opening more.
        script = self.start(CLOUDMAIN_PENDING_TOTAL=4, CLOUDMAIN_PENDING_PER_ADDRESS=2)
        floods = [script.at('127.0.0.2'), script.at('127.0.0.3')]
        for flood in floods:
            self.assertEqual([r['return'] for r in flood.post(0, [(6, 'WEB')] * 2)], [0, 0])
        workstation = script.connect()
        for _ in range(10):
            for flood in floods:
                self.assertEqual(flood.post(0, [(6, 'WEB')])[0]['return'], 0)
        self.assertEqual(len(self.servers[-1].records('p-')), 4)
        # The workstation's session was not the one pushed out.
        self.assertEqual(script.login(workstation)[1]['return'], 0)

    def test_sessions_without_login_expire_quickly(self):
        script = self.start(CLOUDMAIN_PENDING_PER_ADDRESS=2, CLOUDMAIN_SESSION_PENDING=1)
        replies = script.post(0, [(6, 'WEB')] * 3)
        self.assertEqual([r['return'] for r in replies], [0, 0, -1])
        deadline = time.monotonic() + 10
        while script.post(0, [(6, 'WEB')])[0]['return'] != 0:
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.2)
        # The expired ones are gone, files included.
        self.assertEqual(script.post(replies[0]['session'], [(7, '%s/%s' % (script.profile, self.code))])[0]['return'], -1)
        self.assertLessEqual(len(self.servers[-1].records('p-')), 2)


class RightsOnEveryCommandTest(unittest.TestCase):
    """Who may change the competitions: the script enforces the rights the
    program's competitions list shows, per profile, on a database of its own."""

    EVENTS = [(1, 'AL', 'CSA', 'Q7'), (2, 'AL', 'OTHER', 'Q8'), (3, 'XX', 'CSX', 'Q9')]

    @classmethod
    def setUpClass(cls):
        if not (os.environ.get('RT_MYSQL_HOST') and shutil.which('php') and shutil.which('mariadb')):
            raise unittest.SkipTest('needs RT_MYSQL_*, php and the mariadb client')
        cls.db = 'rt_rights_' + uuid.uuid4().hex[:8]
        cls.sql('CREATE DATABASE %s CHARACTER SET utf8mb4;' % cls.db +
                'USE %s;' % cls.db +
                'CREATE TABLE Evenement (Code INT PRIMARY KEY, Code_comite VARCHAR(8), Club VARCHAR(40), '
                'Code_club VARCHAR(8), Etat_inscription INT DEFAULT 0, Lock_flag CHAR(1));'
                'CREATE TABLE Club (Matric VARCHAR(8), Code_comite VARCHAR(8), Nom_reduit VARCHAR(40));'
                'CREATE TABLE Epreuve (Code_evenement INT, Info VARCHAR(20));'
                "INSERT INTO Club VALUES ('M1', 'AL', 'CSA'), ('M9', 'XX', 'OTHER');"
                "INSERT INTO Epreuve VALUES (3, 'PRIVE');" +
                ''.join("INSERT INTO Evenement (Code, Code_comite, Club, Code_club) VALUES (%d, '%s', '%s', '%s');" % e
                        for e in cls.EVENTS))

    @classmethod
    def tearDownClass(cls):
        cls.sql('DROP DATABASE IF EXISTS %s;' % cls.db)

    @staticmethod
    def sql(text):
        subprocess.run(['mariadb', '--no-defaults', '-h', os.environ['RT_MYSQL_HOST'], '-P', os.environ['RT_MYSQL_PORT'],
                        '-u', os.environ['RT_MYSQL_USER'], '-e', text],
                       env=dict(os.environ, MYSQL_PWD=os.environ['RT_MYSQL_PASSWORD']), check=True)

    def session(self, rights, group, access):
        code = 'c-' + uuid.uuid4().hex[:8]
        server = PrivateServer(CLOUDMAIN_PROFILE='p@example.org', CLOUDMAIN_ACCESS_HASH=hash_code(code),
                               CLOUDMAIN_PROFILE_GROUP=group, CLOUDMAIN_PROFILE_ACCESS=access,
                               CLOUDMAIN_RIGHTS=rights, CLOUDMAIN_DB_NAME=self.db)
        self.addCleanup(server.close)
        server.script.code = code
        session, reply = server.script.login()
        self.assertEqual(reply['return'], 0, reply)
        return lambda text, ctype=1: server.script.post(session, [(ctype, text)])[0]['return']

    def registration(self, code, tail=''):
        return 'Update Evenement Set Etat_inscription = 1 Where Code = %d%s' % (code, tail)

    def test_a_club_changes_only_its_own_competitions(self):
        run = self.session('kvb', 'CLUB', 'M2, M1')
        self.assertEqual(run(self.registration(1)), 0)
        self.assertEqual(run(self.registration(2)), -1)
        self.assertEqual(run(self.registration(1, ' Or Code = 2')), -1)
        self.assertEqual(run(self.registration(99)), -1)
        # Any other change of the table is refused, through any command type.
        for text in ['Delete From Evenement', 'Update evenement Set Etat_inscription = 0', 'Drop Table `Evenement`',
                     'Select * From Evenement Into Outfile "/tmp/x"', '/* */ ' + self.registration(1),
                     self.registration(1, ' -- x'), self.registration(1, ' # x'),
                     'Update Evenement Set Club = (Select Nom_reduit From Club Limit 1) Where Code = 1']:
            self.assertEqual(run(text), -1, text)
        self.assertEqual(run(self.registration(2), 2), -1)
        # Reading stays free, and so do the other tables.
        self.assertEqual(run('Select Code From Evenement Where Code = 2', 2), 0)
        self.assertEqual(run("Update Epreuve Set Info = 'X' Where Code_evenement = 0"), 0)

    def test_a_committee_changes_the_competitions_of_its_committees(self):
        run = self.session('kvb', 'CR', 'AL')
        self.assertEqual([run(self.registration(code)) for code in (1, 2, 3)], [0, 0, -1])

    def test_the_national_group_changes_everything(self):
        run = self.session('kvb', 'KVB', '')
        self.assertEqual(run('Update Evenement Set Lock_flag = NULL Where Code = 3'), 0)

    def test_a_school_changes_its_own_and_the_private_competitions(self):
        run = self.session('qrx', 'ECOLE', 'Q7')
        self.assertEqual([run(self.registration(code)) for code in (1, 2, 3)], [0, -1, 0])
        self.assertEqual(run("Update Evenement Set Club = 'Q7', Lock_flag = 'T' Where Code = 1"), 0)
        self.assertEqual(run("Update Evenement Set Club = 'Q7', Lock_flag = 'T' Where Code = 2"), -1)
        self.assertEqual(self.session('qrx', 'VKTRN', '')(self.registration(2)), 0)

    def test_a_database_without_rules(self):
        self.assertEqual(self.session('none', 'CLUB', '')('Delete From Evenement Where Code = 0'), 0)


if __name__ == '__main__':
    service_env.require(REQUIRED)
    unittest.main(verbosity=2)
