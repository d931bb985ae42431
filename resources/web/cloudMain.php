<?php
// Server side of the web database.
//
// The program posts one form per batch of commands:
//   session=<token>&cmd1=<type>|<text>&cmd2=<type>|<text>...
// where every text has its special characters replaced by tokens (|SQ| for
// the apostrophe, |EQ| for "=" ...), and reads back a JSON array holding one
// reply object per command, in command order, each with "cmd" (the type) and
// "return" (0 on success) plus the fields of its type:
//   1 statement          -> "autoincrement"
//   2 select one row     -> "record"  (array of texts, "" for null)
//   3 select rows        -> "table"   (array of records)
//   4 select with fields -> "fields"  ([{name, type, length}]) and "table"
//   5 schema             -> "base"    ([{table, columns: [[6 texts]]}])
//   6 open a session     -> "session" (random token the program sends back)
//   7 profile and login  -> "profile", "tick", "group", "access", "key"
//
// Sessions are random tokens. Their records are kept in a private folder
// (created with mode 0700 and checked before use), each record signed with
// an HMAC under the server secret of the settings: a file that the script did
// not write is not a session. A session may only run commands 1 to 5 once a
// profile command has proved the access code of a configured profile; the
// code is checked here against a salted slow hash (password_hash), never on
// the workstation. Failed codes are counted across sessions per profile name
// from one client address, and per client address: past a few, each further
// try from that address must wait longer. Failures from other addresses never
// hold back the right code from this one: a name failed from many addresses
// only makes each address wait a short while (at most 30 s) between its own
// tries. Sessions that have not logged in expire within a minute and are
// capped per client address; when they are too many in all, the oldest
// session of the address holding the most makes room. A session opened by a
// request that carries an authorised session gets the same profile.
//
// Settings come from cloudMain.config.php beside this script (or the file
// named by CLOUDMAIN_CONFIG) and from CLOUDMAIN_* environment variables; see
// cloudMain.config.php.example.

declare(strict_types=1);

ini_set('display_errors', '0');
ini_set('log_errors', '1');

const CM_TOKENS = [
    '|DQ|' => '"', '|DI|' => '#', '|PC|' => '%', '|AND|' => '&', '|SQ|' => "'",
    '|PL|' => '+', '|MI|' => '-', '|EQ|' => '=', '|QU|' => '?', '|OR|' => '|',
];

// A session that failed this many profile commands is dropped.
const CM_MAX_LOGIN_FAILURES = 5;

// Failure counts are forgotten this long after the last failure (seconds).
const CM_FAILURE_MEMORY = 86400;

// The longest a session may wait for its profile command, and the longest
// wait a name failed from many addresses imposes (seconds).
const CM_PENDING_MAX = 60;
const CM_NAME_DELAY_MAX = 30;

// MySQL client protocol column type codes by the names PDO reports.
const CM_MYSQL_TYPES = [
    'DECIMAL' => 0, 'TINY' => 1, 'SHORT' => 2, 'LONG' => 3, 'FLOAT' => 4, 'DOUBLE' => 5,
    'NULL' => 6, 'TIMESTAMP' => 7, 'LONGLONG' => 8, 'INT24' => 9, 'DATE' => 10, 'TIME' => 11,
    'DATETIME' => 12, 'YEAR' => 13, 'NEWDATE' => 14, 'VARCHAR' => 15, 'BIT' => 16,
    'JSON' => 245, 'NEWDECIMAL' => 246, 'ENUM' => 247, 'SET' => 248, 'TINY_BLOB' => 249,
    'MEDIUM_BLOB' => 250, 'LONG_BLOB' => 251, 'BLOB' => 252, 'VAR_STRING' => 253,
    'STRING' => 254, 'GEOMETRY' => 255,
];

// Character types whose reported length counts bytes of the utf8mb4 result
// (four per character); the program wants characters.
const CM_CHARACTER_TYPES = [
    'VARCHAR', 'VAR_STRING', 'STRING', 'ENUM', 'SET', 'JSON',
    'TINY_BLOB', 'MEDIUM_BLOB', 'LONG_BLOB', 'BLOB',
];

const CM_JSON_FLAGS = JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES | JSON_INVALID_UTF8_SUBSTITUTE;

function cm_env(string $name): ?string
{
    $v = getenv($name);
    return ($v === false || $v === '') ? null : $v;
}

function cm_config(): array
{
    $file = cm_env('CLOUDMAIN_CONFIG') ?? (__DIR__ . '/cloudMain.config.php');
    $cfg = [];
    if (is_file($file)) {
        $loaded = require $file;
        if (is_array($loaded)) {
            $cfg = $loaded;
        } else {
            error_log("cloudMain: $file does not return an array");
        }
    }
    $db = (array)($cfg['db'] ?? []);
    foreach (['host', 'port', 'socket', 'user', 'password', 'name'] as $k) {
        $v = cm_env('CLOUDMAIN_DB_' . strtoupper($k));
        if ($v !== null) {
            $db[$k] = $v;
        }
    }
    $cfg['db'] = $db;

    $profiles = (array)($cfg['profiles'] ?? []);
    $name = cm_env('CLOUDMAIN_PROFILE');
    $hash = cm_env('CLOUDMAIN_ACCESS_HASH');
    if ($name !== null && $hash !== null) {
        $profiles[$name] = [
            'hash' => $hash,
            'id' => (int)(cm_env('CLOUDMAIN_PROFILE_ID') ?? 1),
            'group' => cm_env('CLOUDMAIN_PROFILE_GROUP') ?? '',
            'access' => cm_env('CLOUDMAIN_PROFILE_ACCESS') ?? '',
            'key' => cm_env('CLOUDMAIN_PROFILE_KEY') ?? '',
        ];
    }
    $cfg['profiles'] = $profiles;

    $cfg['secret'] = cm_env('CLOUDMAIN_SECRET') ?? (string)($cfg['secret'] ?? '');
    $dir = cm_env('CLOUDMAIN_SESSION_DIR') ?? (string)($cfg['session_dir'] ?? '');
    if ($dir === '' && $cfg['secret'] !== '') {
        // Not a name another account of the machine can know beforehand.
        $dir = sys_get_temp_dir() . '/cloudmain-' . substr(hash_hmac('sha256', 'session_dir', $cfg['secret']), 0, 24);
    }
    $cfg['session_dir'] = $dir;
    $int = static function (string $key, int $default, int $min, int $max = PHP_INT_MAX) use ($cfg): int {
        $v = cm_env('CLOUDMAIN_' . strtoupper($key)) ?? ($cfg[$key] ?? $default);
        return min($max, max($min, (int)$v));
    };
    $cfg['session_idle'] = $int('session_idle', 86400, 60);
    $cfg['session_pending'] = $int('session_pending', CM_PENDING_MAX, 1, CM_PENDING_MAX);
    $cfg['pending_per_address'] = $int('pending_per_address', 10, 1);
    $cfg['pending_total'] = $int('pending_total', 200, 1);
    $cfg['free_failures_pair'] = $int('free_failures_pair', 5, 0);
    $cfg['free_failures_address'] = $int('free_failures_address', 20, 0);
    $cfg['failure_delay'] = $int('failure_delay', 2, 1);
    $cfg['failure_delay_max'] = $int('failure_delay_max', 3600, 1);
    $cfg['free_failures_name'] = $int('free_failures_name', 50, 0);
    $cfg['name_addresses'] = $int('name_addresses', 5, 1);
    $cfg['name_delay'] = $int('name_delay', CM_NAME_DELAY_MAX, 1, CM_NAME_DELAY_MAX);
    // Whose competitions a profile may change: the national federation's
    // rules ("kvb"), the ski-school network's ("qrx"), or no rule ("none", a
    // database without competitions). Anything else: "kvb".
    $rights = strtolower(cm_env('CLOUDMAIN_RIGHTS') ?? (string)($cfg['rights'] ?? 'kvb'));
    $cfg['rights'] = in_array($rights, ['kvb', 'qrx', 'none'], true) ? $rights : 'kvb';
    return $cfg;
}

/** Splits the posted body into the session text and the commands, by number. */
function cm_parse_body(string $body): array
{
    $session = '';
    $commands = [];
    foreach (explode('&', $body) as $pair) {
        if ($pair === '') {
            continue;
        }
        $eq = strpos($pair, '=');
        $name = urldecode($eq === false ? $pair : substr($pair, 0, $eq));
        $value = $eq === false ? '' : urldecode(substr($pair, $eq + 1));
        if ($name === 'session') {
            $session = $value;
        } elseif (preg_match('/^cmd([1-9][0-9]{0,8})$/', $name, $m)) {
            $bar = strpos($value, '|');
            $type = $bar === false ? $value : substr($value, 0, $bar);
            $text = $bar === false ? '' : substr($value, $bar + 1);
            $commands[(int)$m[1]] = [preg_match('/^-?[0-9]{1,9}$/', $type) ? (int)$type : 0, $text];
        }
    }
    ksort($commands, SORT_NUMERIC);
    return [$session, array_values($commands)];
}

/** Turns the tokens of an escaped text back into their characters, in one pass. */
function cm_unescape(string $text): string
{
    return strtr($text, CM_TOKENS);
}

/**
 * The script's private folder: session records, failure counts and the
 * stand-in hash, one small file each, every one signed with an HMAC under
 * the server secret. Pending sessions (no profile yet) are "p-" records,
 * authorised ones "s-" records, named after a digest of their token.
 */
final class CmStore
{
    private string $dir;
    private string $secret;
    private ?bool $ready = null;

    public function __construct(private array $cfg)
    {
        $this->dir = rtrim((string)$cfg['session_dir'], '/');
        $this->secret = (string)$cfg['secret'];
    }

    /**
     * The folder is there (made when missing), a real folder (no link), of
     * this process's user and private (mode 0700); otherwise nothing is kept.
     */
    public function ready(): bool
    {
        if ($this->ready !== null) {
            return $this->ready;
        }
        if ($this->secret === '' || $this->dir === '') {
            error_log('cloudMain: the settings give no secret: no session can be opened');
            return $this->ready = false;
        }
        if (!file_exists($this->dir) && !is_link($this->dir)) {
            $old = umask(077);
            @mkdir($this->dir, 0700, true);
            umask($old);
        }
        clearstatcache(true, $this->dir);
        $st = @lstat($this->dir);
        $this->ready = is_array($st) && ($st['mode'] & 0170000) === 0040000 && ($st['mode'] & 0777) === 0700
            && (!function_exists('posix_geteuid') || $st['uid'] === posix_geteuid());
        if (!$this->ready) {
            error_log('cloudMain: the session folder is not a private folder of this user: ' . $this->dir);
        }
        return $this->ready;
    }

    // --- signed records ------------------------------------------------------

    private function path(string $id): string
    {
        return $this->dir . '/' . $id . '.rec';
    }

    private function mac(string $id, string $payload): string
    {
        return hash_hmac('sha256', $id . "\n" . $payload, $this->secret);
    }

    private function read(string $id): ?array
    {
        $raw = @file_get_contents($this->path($id));
        if ($raw === false) {
            return null;
        }
        $cut = strpos($raw, "\n");
        $payload = $cut === false ? '' : substr($raw, $cut + 1);
        if ($cut === false || !hash_equals($this->mac($id, $payload), substr($raw, 0, $cut))) {
            error_log('cloudMain: a record that this script did not write was ignored: ' . $id);
            return null;
        }
        $data = json_decode($payload, true);
        return is_array($data) ? $data : null;
    }

    private function write(string $id, array $data): bool
    {
        $payload = json_encode($data, CM_JSON_FLAGS);
        $path = $this->path($id);
        $tmp = $path . '.' . bin2hex(random_bytes(4)) . '.tmp';
        $old = umask(077);
        $ok = @file_put_contents($tmp, $this->mac($id, $payload) . "\n" . $payload) !== false && @rename($tmp, $path);
        umask($old);
        if (!$ok) {
            @unlink($tmp);
            error_log('cloudMain: cannot write in the session folder ' . $this->dir);
        }
        return $ok;
    }

    private function remove(string $id): void
    {
        @unlink($this->path($id));
    }

    /** Runs $work while holding the folder's lock (counts and caps are read and changed together). */
    private function locked(callable $work)
    {
        $old = umask(077);
        $lock = @fopen($this->dir . '/lock', 'c');
        umask($old);
        if ($lock === false || !flock($lock, LOCK_EX)) {
            error_log('cloudMain: cannot lock the session folder ' . $this->dir);
            return null;
        }
        try {
            return $work();
        } finally {
            flock($lock, LOCK_UN);
            fclose($lock);
        }
    }

    // --- sessions --------------------------------------------------------------

    private static function tokenDigest(string $token): ?string
    {
        return preg_match('/^[0-9a-f]{64}$/', $token) ? hash('sha256', $token) : null;
    }

    /**
     * A new session; null with the reason when it cannot be opened. A session
     * without a profile counts against the caps of pending sessions.
     */
    public function create(string $connect, ?string $profile, string $address, ?string &$error): ?string
    {
        $error = 'Session impossible';
        if (!$this->ready()) {
            return null;
        }
        return $this->locked(function () use ($connect, $profile, $address, &$error): ?string {
            $now = time();
            $pending = $this->purgePending($now);
            if ($profile === null) {
                $mine = count(array_filter($pending, fn($p) => $p['address'] === $address));
                if ($mine >= $this->cfg['pending_per_address']) {
                    $error = 'Trop de sessions en attente';
                    return null;
                }
                while (count($pending) >= $this->cfg['pending_total']) {
                    $oldest = self::evicted($pending);
                    $this->remove($pending[$oldest]['id']);
                    unset($pending[$oldest]);
                }
            } elseif (random_int(1, 50) === 1) {
                $this->purgeOld($now);
            }
            $token = bin2hex(random_bytes(32));
            $data = ['created' => $now, 'opened' => microtime(true), 'connect' => $connect, 'profile' => $profile,
                     'failures' => 0, 'address' => $address];
            $id = ($profile === null ? 'p-' : 's-') . hash('sha256', $token);
            return $this->write($id, $data) ? $token : null;
        });
    }

    /** Removes expired pending sessions; the id, client address and opening time of each one left. */
    private function purgePending(int $now): array
    {
        $left = [];
        foreach (glob($this->dir . '/p-*.rec') ?: [] as $path) {
            $id = basename($path, '.rec');
            $data = $this->read($id);
            if ($data === null || $now - (int)($data['created'] ?? 0) > $this->cfg['session_pending']) {
                $this->remove($id);
                continue;
            }
            $left[] = ['id' => $id, 'address' => (string)($data['address'] ?? ''),
                       'opened' => (float)($data['opened'] ?? $data['created'] ?? 0)];
        }
        return $left;
    }

    /**
     * The pending session that makes room when there are too many in all:
     * the oldest of the address holding the most, so that addresses opening
     * sessions by the hundred push out each other's before the one session
     * a workstation waits with.
     */
    private static function evicted(array $pending): int
    {
        $counts = array_count_values(array_column($pending, 'address'));
        $most = max($counts);
        $chosen = null;
        foreach ($pending as $key => $p) {
            if ($counts[$p['address']] === $most && ($chosen === null || $p['opened'] < $pending[$chosen]['opened'])) {
                $chosen = $key;
            }
        }
        return $chosen;
    }

    /** Removes idle authorised sessions, old failure counts and stray files. */
    private function purgeOld(int $now): void
    {
        foreach (glob($this->dir . '/*.{rec,tmp}', GLOB_BRACE) ?: [] as $path) {
            $age = $now - (int)@filemtime($path);
            $name = basename($path);
            if ((str_starts_with($name, 's-') && $age > $this->cfg['session_idle'])
                || (str_starts_with($name, 'f-') && $age > CM_FAILURE_MEMORY)
                || (str_ends_with($name, '.tmp') && $age > 60)) {
                @unlink($path);
            }
        }
    }

    public function load(string $token): ?array
    {
        $digest = self::tokenDigest($token);
        if ($digest === null || !$this->ready()) {
            return null;
        }
        foreach (['s-' => $this->cfg['session_idle'], 'p-' => $this->cfg['session_pending']] as $prefix => $ttl) {
            $id = $prefix . $digest;
            $data = $this->read($id);
            if ($data === null) {
                continue;
            }
            $since = $prefix === 'p-' ? (int)($data['created'] ?? 0) : (int)@filemtime($this->path($id));
            if (time() - $since > $ttl) {
                $this->remove($id);
                return null;
            }
            if ($prefix === 's-') {
                @touch($this->path($id));
            }
            return $data;
        }
        return null;
    }

    /** Writes the session back: an "s-" record with a profile, a "p-" record without. */
    public function save(string $token, array $data): bool
    {
        $digest = self::tokenDigest($token);
        if ($digest === null || !$this->ready()) {
            return false;
        }
        $authorised = ($data['profile'] ?? null) !== null;
        if (!$this->write(($authorised ? 's-' : 'p-') . $digest, $data)) {
            return false;
        }
        $this->remove(($authorised ? 'p-' : 's-') . $digest);
        return true;
    }

    public function drop(string $token): void
    {
        $digest = self::tokenDigest($token);
        if ($digest !== null && $this->ready()) {
            $this->remove('p-' . $digest);
            $this->remove('s-' . $digest);
        }
    }

    // --- failed access codes ---------------------------------------------------

    /**
     * The failure counts a try touches: the name from this address ("pair"),
     * the address over all names, and the name over all addresses.
     */
    private function failureIds(string $name, string $address): array
    {
        $name = strtolower($name);
        $id = fn(array $what): string => 'f-' . substr(hash_hmac('sha256', serialize($what), $this->secret), 0, 40);
        return [
            'pair' => $id(['pair', $name, $address]),
            'address' => $id(['address', $address]),
            'name' => $id(['name', $name]),
        ];
    }

    /**
     * Takes one try of an access code for the name from the address: 0 when
     * it may be checked now (it counts as failed until succeeded() says
     * otherwise), else the seconds to wait. Once the name from this address,
     * or the address over all names, has failed its free tries (at least
     * one), each try waits failure_delay seconds after that count's last
     * failure, doubled at each further failure. Once the name has failed
     * free_failures_name times from at least name_addresses addresses, each
     * address also waits name_delay seconds (at most 30) after its own last
     * failure of the name: what other addresses do never holds back a try
     * from an address that has not failed.
     */
    public function takeTry(string $name, string $address): int
    {
        if (!$this->ready()) {
            return 0;
        }
        return (int)$this->locked(function () use ($name, $address): int {
            $now = time();
            $ids = $this->failureIds($name, $address);
            $records = [];
            foreach ($ids as $kind => $id) {
                $data = $this->read($id) ?? [];
                if ($now - (int)($data['last'] ?? 0) > CM_FAILURE_MEMORY) {
                    $data = [];
                }
                $records[$kind] = $data + ['count' => 0, 'last' => 0, 'addresses' => []];
            }
            $wait = 0;
            foreach (['pair', 'address'] as $kind) {
                $extra = (int)$records[$kind]['count'] - max(1, $this->cfg['free_failures_' . $kind]);
                if ($extra >= 0) {
                    $delay = min($this->cfg['failure_delay_max'], $this->cfg['failure_delay'] * 2 ** min($extra, 30));
                    $wait = max($wait, (int)$records[$kind]['last'] + $delay - $now);
                }
            }
            $spread = (array)$records['name']['addresses'];
            if ((int)$records['name']['count'] >= $this->cfg['free_failures_name']
                && count($spread) >= $this->cfg['name_addresses']) {
                $wait = max($wait, (int)$records['pair']['last'] + $this->cfg['name_delay'] - $now);
            }
            if ($wait > 0) {
                return $wait;
            }
            // The name keeps only as many of its failing addresses as it
            // needs to tell that they are many.
            $mark = substr(hash('sha256', $address), 0, 16);
            if (!in_array($mark, $spread, true) && count($spread) < $this->cfg['name_addresses']) {
                $spread[] = $mark;
            }
            foreach ($records as $kind => $data) {
                $this->write($ids[$kind], ['count' => (int)$data['count'] + 1, 'last' => $now]
                    + ($kind === 'name' ? ['addresses' => $spread] : []));
            }
            return 0;
        });
    }

    /**
     * A right code: the failures of the name from this address and those of
     * the address are forgotten. The name's count over all addresses stays:
     * an attack on it is not over because its owner logged in.
     */
    public function succeeded(string $name, string $address): void
    {
        if ($this->ready()) {
            $this->locked(function () use ($name, $address): void {
                $ids = $this->failureIds($name, $address);
                $this->remove($ids['pair']);
                $this->remove($ids['address']);
            });
        }
    }

    /**
     * Verified against when a profile name is unknown, so that a wrong name
     * costs as much time as a wrong code: a hash of an unknown random text,
     * made with the algorithm and cost of the first stored hash.
     */
    public function standInHash(array $profiles): string
    {
        $info = ['algo' => PASSWORD_DEFAULT, 'options' => []];
        foreach ($profiles as $entry) {
            $found = password_get_info((string)(is_array($entry) ? ($entry['hash'] ?? '') : ''));
            if ($found['algo'] !== null) {
                $info = $found;
                break;
            }
        }
        $id = 'd-' . substr(hash('sha256', json_encode([$info['algo'], $info['options']])), 0, 40);
        if ($this->ready()) {
            $hash = (string)($this->read($id)['hash'] ?? '');
            if ($hash !== '') {
                return $hash;
            }
        }
        $hash = password_hash(bin2hex(random_bytes(16)), $info['algo'], $info['options']);
        if ($this->ready()) {
            $this->write($id, ['hash' => $hash]);
        }
        return $hash;
    }
}

/** Runs the commands of one request and writes the reply array as it goes. */
final class CmBatch
{
    private ?PDO $pdo = null;
    private bool $dbFailed = false;
    private ?string $token = null;
    private ?array $session = null;

    public function __construct(private array $cfg, private CmStore $sessions, private string $address,
                                string $token)
    {
        $data = $sessions->load($token);
        if ($data !== null) {
            $this->token = $token;
            $this->session = $data;
        }
    }

    public function run(array $commands): void
    {
        echo '[';
        foreach ($commands as $i => [$type, $text]) {
            if ($i > 0) {
                echo ',';
            }
            $this->command($type, cm_unescape($text));
        }
        echo ']';
    }

    private static function reply(int $type, int $ret, array $fields = []): void
    {
        echo json_encode(['cmd' => $type, 'return' => $ret] + $fields, CM_JSON_FLAGS);
    }

    private function command(int $type, string $text): void
    {
        if (!preg_match('//u', $text)) {
            self::reply($type, -1, ['error' => 'Texte non UTF-8']);
            return;
        }
        switch ($type) {
            case 6:
                $this->connect($text);
                return;
            case 7:
                $this->profile($text);
                return;
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                break;
            default:
                self::reply($type, -1, ['error' => 'Commande inconnue']);
                return;
        }
        if ($this->session === null) {
            self::reply($type, -1, ['error' => 'Session inconnue ou expirée']);
            return;
        }
        if (($this->session['profile'] ?? null) === null) {
            self::reply($type, -1, ['error' => 'Session non autorisée']);
            return;
        }
        $pdo = $this->db();
        if ($pdo === null) {
            self::reply($type, -1, ['error' => 'Base de données indisponible']);
            return;
        }
        try {
            $refusal = $type === 5 ? null : ($this->rightsError($pdo, $text) ?? $this->registrationError($pdo, $text));
            if ($refusal !== null) {
                self::reply($type, -1, ['error' => $refusal]);
                return;
            }
            match ($type) {
                1 => $this->query($pdo, $text),
                2 => $this->narrowed($pdo, $text, fn() => $this->selectRecord($pdo, $text)),
                3 => $this->narrowed($pdo, $text, fn() => $this->selectRows($pdo, $text, false)),
                4 => $this->narrowed($pdo, $text, fn() => $this->selectRows($pdo, $text, true)),
                5 => $this->base($pdo, $text),
            };
        } catch (PDOException $e) {
            self::reply($type, -1, ['error' => $e->getMessage()]);
        }
    }

    private function db(): ?PDO
    {
        if ($this->pdo !== null || $this->dbFailed) {
            return $this->pdo;
        }
        $db = $this->cfg['db'];
        $dsn = 'mysql:charset=utf8mb4';
        if (($db['socket'] ?? '') !== '') {
            $dsn .= ';unix_socket=' . $db['socket'];
        } else {
            $dsn .= ';host=' . ($db['host'] ?? '127.0.0.1') . ';port=' . (int)($db['port'] ?? 3306);
        }
        if (($db['name'] ?? '') !== '') {
            $dsn .= ';dbname=' . $db['name'];
        }
        try {
            $pdo = new PDO($dsn, (string)($db['user'] ?? ''), (string)($db['password'] ?? ''), [
                PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
                PDO::ATTR_STRINGIFY_FETCHES => true,
                PDO::ATTR_EMULATE_PREPARES => true,
                PDO::MYSQL_ATTR_MULTI_STATEMENTS => false,
                PDO::MYSQL_ATTR_USE_BUFFERED_QUERY => true,
            ]);
            // Quote doubling is the only escaping the program does: a backslash
            // in a literal must stay a plain character.
            $pdo->exec("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')");
            $this->pdo = $pdo;
        } catch (PDOException $e) {
            error_log('cloudMain: database connection failed: ' . $e->getMessage());
            $this->dbFailed = true;
        }
        return $this->pdo;
    }

    private function connect(string $text): void
    {
        if ($this->db() === null) {
            self::reply(6, -1, ['error' => 'Base de données indisponible']);
            return;
        }
        // Opened from an authorised session (a second connection of the same
        // program, for a worker thread), the new session has the same profile.
        $token = $this->sessions->create($text, $this->session['profile'] ?? null, $this->address, $error);
        if ($token === null) {
            self::reply(6, -1, ['error' => $error]);
            return;
        }
        $this->token = $token;
        $this->session = $this->sessions->load($token);
        self::reply(6, 0, ['session' => $token]);
    }

    private function profile(string $text): void
    {
        if ($this->session === null) {
            self::reply(7, -1, ['error' => 'Session inconnue ou expirée']);
            return;
        }
        // "name/code": the name is what comes before the first "/" after the
        // first character, the access code all that follows it.
        $slash = strlen($text) > 1 ? strpos($text, '/', 1) : false;
        $name = $slash === false ? $text : substr($text, 0, $slash);
        $code = $slash === false ? '' : substr($text, $slash + 1);
        // Every try counts against the name from this client address, the
        // address and the name, across sessions, until it proves right; past
        // a few, tries from this address must wait.
        $wait = $this->sessions->takeTry($name, $this->address);
        $ok = false;
        if ($wait === 0) {
            $entry = $this->findProfile($name);
            $hash = is_array($entry) ? (string)($entry['hash'] ?? '') : '';
            if ((password_get_info($hash)['algo'] ?? null) === null) {
                if (is_array($entry)) {
                    error_log('cloudMain: the profile entry has no usable access-code hash');
                }
                $hash = $this->sessions->standInHash($this->cfg['profiles']);
                $entry = null;
            }
            $ok = password_verify($code, $hash) && $entry !== null && $code !== '';
            if ($ok) {
                $this->sessions->succeeded($name, $this->address);
            }
        }

        $this->session['profile'] = $ok ? $entry['name'] : null;
        $this->session['failures'] = $ok ? 0 : (int)($this->session['failures'] ?? 0) + 1;
        if (!$ok && $this->session['failures'] >= CM_MAX_LOGIN_FAILURES) {
            $this->sessions->drop($this->token);
            $this->session = null;
        } else {
            $this->sessions->save($this->token, $this->session);
        }
        if ($wait > 0) {
            self::reply(7, -1, ['error' => "Trop d'essais : réessayer dans $wait s"]);
            return;
        }
        if (!$ok) {
            self::reply(7, -1, ['error' => 'Profil ou code d\'accès incorrect']);
            return;
        }
        self::reply(7, 0, [
            'profile' => (int)($entry['id'] ?? 0),
            'tick' => '',
            'group' => (string)($entry['group'] ?? ''),
            'access' => (string)($entry['access'] ?? ''),
            'key' => (string)($entry['key'] ?? ''),
        ]);
    }

    /** The configured profile of that name: exact match first, then without regard to ASCII case. */
    private function findProfile(string $name): ?array
    {
        if ($name === '') {
            return null;
        }
        $profiles = $this->cfg['profiles'];
        foreach ([true, false] as $exact) {
            foreach ($profiles as $key => $entry) {
                $key = (string)$key;
                if (is_array($entry) && ($exact ? $key === $name : strcasecmp($key, $name) === 0)) {
                    return ['name' => $key] + $entry;
                }
            }
        }
        return null;
    }

    private function query(PDO $pdo, string $sql): void
    {
        $st = $pdo->query($sql);
        $st->closeCursor();
        self::reply(1, 0, ['autoincrement' => (int)$pdo->lastInsertId()]);
    }

    /**
     * The rights of the logged-in profile on the events it changes, as the
     * program's competitions list rules them (setting "rights": "kvb" for the
     * national federation's database, "qrx" for the ski-school network's,
     * "none": not ruled). A profile of the governing group ("KVB", "VKTRN")
     * may change every event. For any other profile a statement that names
     * the table Evenement outside its text literals is either a plain read or
     * exactly "Update Evenement Set ... Where Code = <n>" on an existing event
     * it has rights on; anything else naming the table (other writes, a
     * select into, comments, further conditions) is refused, whatever the
     * command type. Null when the statement may run, else the refusal.
     */
    private function rightsError(PDO $pdo, string $sql): ?string
    {
        $mode = $this->cfg['rights'];
        if ($mode === 'none') {
            return null;
        }
        // Literals cannot name the table: they are blanked before looking.
        $bare = (string)preg_replace("/'(?:[^']|'')*'/s", "''", $sql);
        if (!preg_match('/\bevenement\b/i', $bare)) {
            return null;
        }
        if (preg_match('/^\s*(?:select|show|describe|desc|explain)\b/i', $bare)
            && !preg_match('/\b(?:into|for\s+update|lock\s+in\s+share\s+mode)\b|\/\*|--|#/i', $bare)) {
            return null;
        }
        $entry = $this->findProfile((string)($this->session['profile'] ?? '')) ?? [];
        $group = (string)($entry['group'] ?? '');
        if ($group === ($mode === 'kvb' ? 'KVB' : 'VKTRN')) {
            return null;
        }
        $denied = 'Droits insuffisants sur cette compétition';
        if (preg_match('/\/\*|--|#/', $bare)
            || !preg_match('/^\s*update\s+`?evenement`?\s+set\s+(.+?)\s+where\s+code\s*=\s*(-?\d+)\s*;?\s*$/is',
                           $bare, $m)
            || preg_match('/\b(?:where|select|evenement)\b/i', $m[1])) {
            return $denied;
        }
        preg_match_all('/(?:^|,)\s*`?(\w+)`?\s*=/', $m[1], $columns);
        $registration = array_diff(array_map('strtolower', $columns[1]),
                                   ['etat_inscription', 'club', 'lock_flag']) === [];
        $st = $pdo->prepare('SELECT Code_comite, Club, Code_club FROM Evenement WHERE Code = ?');
        $st->execute([(int)$m[2]]);
        $event = $st->fetch(PDO::FETCH_ASSOC);
        $st->closeCursor();
        if ($event === false) {
            return $denied;
        }
        $access = array_values(array_filter(array_map('trim', explode(',', (string)($entry['access'] ?? ''))),
                                            static fn($part) => $part !== ''));
        $ok = $mode === 'kvb'
            ? $this->clubRights($pdo, $group, $access, $event)
            : $this->schoolRights($pdo, $registration, (string)($entry['access'] ?? ''), (int)$m[2], $event);
        return $ok ? null : $denied;
    }

    /**
     * The registrations a profile of the national federation's database may
     * write, as the competitor window rules them: outside the governing group
     * ("KVB"), a committee ("CR") adds and removes only competitors of its
     * committees, any other profile only those of its clubs (committee and
     * short name together); comparisons are exact. An addition is read from
     * "Insert Into Resultat (columns) Values (row), ..." (plain literals
     * only), a removal is "Delete From Resultat Where ..." whose rows are read
     * first. Any other insert, replace or delete into Resultat is refused for
     * such a profile. Other statements (times, ranks, changed fields) are not
     * ruled here. Null when the statement may run, else the refusal.
     */
    private function registrationError(PDO $pdo, string $sql): ?string
    {
        if ($this->cfg['rights'] !== 'kvb') {
            return null;
        }
        $bare = (string)preg_replace("/'(?:[^']|'')*'/s", "''", $sql);
        $insert = '/^\s*(?:insert|replace)\s+(?:(?:low_priority|delayed|high_priority|ignore)\s+)*(?:into\s+)?`?(\w+)`?/i';
        // A single-table delete is ruled by its target; another form of
        // delete naming Resultat anywhere is ruled too (then refused).
        $delete = preg_match('/^\s*delete\s+from\s+`?(\w+)`?\s+where\b/i', $bare, $from)
            ? strcasecmp($from[1], 'Resultat') === 0
            : preg_match('/^\s*delete\b/i', $bare) === 1 && preg_match('/\bresultat\b/i', $bare) === 1;
        if (!(preg_match($insert, $bare, $target) && strcasecmp($target[1], 'Resultat') === 0) && !$delete) {
            return null;
        }
        $entry = $this->findProfile((string)($this->session['profile'] ?? '')) ?? [];
        $group = (string)($entry['group'] ?? '');
        if ($group === 'KVB') {
            return null;
        }
        $denied = 'Droit Insuffisant ! ';
        if (preg_match('/\/\*|--|#|;\s*\S/', $bare)) {
            return $denied;
        }
        $access = array_values(array_filter(array_map('trim', explode(',', (string)($entry['access'] ?? ''))),
                                            static fn($part) => $part !== ''));
        if ($delete) {
            if (!preg_match('/^\s*delete\s+from\s+`?resultat`?\s+where\s+(.+?)\s*;?\s*$/is', $sql, $m)) {
                return $denied;
            }
            $st = $pdo->query('SELECT Comite, Club FROM Resultat WHERE ' . $m[1]);
            $rows = $st->fetchAll(PDO::FETCH_NUM);
            $st->closeCursor();
        } else {
            $rows = self::insertedRows($sql, ['comite', 'club']);
            if ($rows === null) {
                return $denied;
            }
        }
        $clubs = null;
        foreach ($rows as [$committee, $club]) {
            if ($group === 'CR') {
                $held = $committee !== null && in_array((string)$committee, $access, true);
            } else {
                $clubs ??= $this->loginClubs($pdo, $access);
                $held = $committee !== null && $club !== null
                    && in_array([(string)$committee, (string)$club], $clubs, true);
            }
            if (!$held) {
                return $denied;
            }
        }
        return null;
    }

    /**
     * The values of the named columns (lower case) in each row of
     * "Insert Into T (columns) Values (row), ...": texts, null for Null and
     * for a column not given. Null when the statement has another form or a
     * value that is not a plain literal (text, number, Null).
     */
    private static function insertedRows(string $sql, array $wanted): ?array
    {
        if (!preg_match('/^\s*(?:insert|replace)\s+(?:(?:low_priority|delayed|high_priority|ignore)\s+)*(?:into\s+)?'
                        . '`?\w+`?\s*\(([^()\']*)\)\s*values\s*/is', $sql, $m)) {
            return null;
        }
        $columns = array_map(static fn($c) => strtolower(trim($c, " \t\r\n`")), explode(',', $m[1]));
        $at = strlen($m[0]);
        $rows = [];
        $value = "\G\s*(?:'((?:[^']|'')*)'|(-?[0-9]+(?:\.[0-9]+)?)|(null))\s*";
        while (true) {
            if (!preg_match('/\G\s*\(/', $sql, $open, 0, $at)) {
                return null;
            }
            $at += strlen($open[0]);
            $row = [];
            while (true) {
                if (!preg_match('/' . $value . '/is', $sql, $v, 0, $at)) {
                    return null;
                }
                $at += strlen($v[0]);
                $row[] = isset($v[3]) && $v[3] !== '' ? null
                    : (isset($v[2]) && $v[2] !== '' ? $v[2] : str_replace("''", "'", $v[1]));
                if (!preg_match('/\G([,)])/', $sql, $next, 0, $at)) {
                    return null;
                }
                $at += 1;
                if ($next[1] === ')') {
                    break;
                }
            }
            if (count($row) !== count($columns)) {
                return null;
            }
            $named = array_combine($columns, $row);
            $rows[] = array_map(static fn($c) => $named[$c] ?? null, $wanted);
            if (!preg_match('/\G\s*,/', $sql, $comma, 0, $at)) {
                break;
            }
            $at += strlen($comma[0]);
        }
        return preg_match('/\G\s*;?\s*$/', $sql, $end, 0, $at) ? $rows : null;
    }

    /** The committee and short name of each club of the access list. */
    private function loginClubs(PDO $pdo, array $access): array
    {
        if ($access === []) {
            return [];
        }
        $marks = implode(',', array_fill(0, count($access), '?'));
        $st = $pdo->prepare("SELECT Code_comite, Nom_reduit FROM Club WHERE Matric IN ($marks)");
        $st->execute($access);
        $clubs = array_map(static fn($row) => [(string)$row[0], (string)$row[1]], $st->fetchAll(PDO::FETCH_NUM));
        $st->closeCursor();
        return $clubs;
    }

    /**
     * The competitors a profile of the national federation's database may
     * read, as the competitor window narrows them: the governing group reads
     * every one; a committee ("CR") the competitors of its committees and of
     * "EQ", and every competitor of the events it organises; a club those of
     * its clubs (committee and short name together), and every competitor of
     * the events its clubs organise; everybody every competitor of an event
     * whose registrations are closed (bit 0 of Etat_inscription). A read
     * naming Resultat or Resultat_Adresse runs over temporary tables of the
     * session that hold only those rows (addresses of the competitors kept),
     * dropped right after the read.
     */
    private function narrowed(PDO $pdo, string $sql, callable $read): void
    {
        $entry = $this->findProfile((string)($this->session['profile'] ?? '')) ?? [];
        $group = (string)($entry['group'] ?? '');
        $bare = (string)preg_replace("/'(?:[^']|'')*'/s", "''", $sql);
        $tables = array_values(array_filter(['Resultat_Adresse', 'Resultat'],
                                            static fn($t) => preg_match('/\b' . $t . '\b/i', $bare) === 1));
        if ($this->cfg['rights'] !== 'kvb' || $group === 'KVB' || $tables === []) {
            $read();
            return;
        }
        $codes = array_map('trim', explode(',', (string)($entry['access'] ?? '')));
        [$condition, $values] = self::competitorCondition($group, $codes);
        $made = [];
        try {
            foreach ($tables as $table) {
                $select = $table === 'Resultat'
                    ? "SELECT R.* FROM Resultat R WHERE $condition"
                    : "SELECT A.* FROM Resultat_Adresse A WHERE EXISTS (SELECT 1 FROM Resultat R WHERE "
                      . "R.Code_evenement = A.Code_evenement AND R.Code_coureur = A.Code_coureur AND ($condition))";
                $st = $pdo->prepare("CREATE TEMPORARY TABLE `$table` AS $select");
                $st->execute($values);
                $st->closeCursor();
                $made[] = $table;
            }
            $read();
        } finally {
            foreach ($made as $table) {
                $pdo->exec("DROP TEMPORARY TABLE IF EXISTS `$table`");
            }
        }
    }

    /** The condition on a competitor row R and its bound values. */
    private static function competitorCondition(string $group, array $codes): array
    {
        $closed = '(COALESCE(E.Etat_inscription, 0) & 1) = 1';
        $marks = implode(',', array_fill(0, max(count($codes), 1), '?'));
        $codes = $codes === [] ? [null] : $codes;
        if ($group === 'CR') {
            $all = array_merge($codes, ['EQ']);
            return ["R.Code_evenement IN (SELECT E.Code FROM Evenement E WHERE $closed OR E.Code_comite IN ($marks)) "
                    . 'OR R.Comite IN (' . implode(',', array_fill(0, count($all), '?')) . ')',
                    array_merge($codes, $all)];
        }
        $club = "SELECT 1 FROM Club C WHERE C.Matric IN ($marks) AND C.Code_comite = %s AND C.Nom_reduit = %s";
        return ['R.Code_evenement IN (SELECT E.Code FROM Evenement E WHERE ' . $closed . ' OR EXISTS ('
                . sprintf($club, 'E.Code_comite', 'E.Club') . ')) OR EXISTS (' . sprintf($club, 'R.Comite', 'R.Club') . ')',
                array_merge($codes, $codes)];
    }

    /** National federation: a committee its events, a club those of its clubs. */
    private function clubRights(PDO $pdo, string $group, array $access, array $event): bool
    {
        if ($group === 'CR') {
            return in_array((string)$event['Code_comite'], $access, true);
        }
        if ($access === []) {
            return false;
        }
        $marks = implode(',', array_fill(0, count($access), '?'));
        $st = $pdo->prepare("SELECT COUNT(*) FROM Club WHERE Matric IN ($marks) AND Code_comite = ? AND Nom_reduit = ?");
        $st->execute(array_merge($access, [(string)$event['Code_comite'], (string)$event['Club']]));
        $count = (int)$st->fetchColumn();
        $st->closeCursor();
        return $count > 0;
    }

    /** Ski-school network: the open race kinds, and a school's own registrations. */
    private function schoolRights(PDO $pdo, bool $registration, string $access, int $code, array $event): bool
    {
        $kinds = $registration ? ['PRIVE'] : ['PRIVE', 'VKTRN', 'VARKA', 'CLUBQRX', 'MEMO', 'QUALSTAG', 'GDX'];
        if ($registration && $access === (string)$event['Code_club']) {
            return true;
        }
        $marks = implode(',', array_fill(0, count($kinds), '?'));
        $st = $pdo->prepare("SELECT COUNT(*) FROM Epreuve WHERE Code_evenement = ? AND Info IN ($marks)");
        $st->execute(array_merge([$code], $kinds));
        $count = (int)$st->fetchColumn();
        $st->closeCursor();
        return $count > 0;
    }

    private static function texts(array $row): array
    {
        foreach ($row as $i => $v) {
            $row[$i] = $v === null ? '' : (string)$v;
        }
        return $row;
    }

    private function selectRecord(PDO $pdo, string $sql): void
    {
        $st = $pdo->query($sql);
        $row = $st->fetch(PDO::FETCH_NUM);
        $st->closeCursor();
        self::reply(2, 0, $row === false ? [] : ['record' => self::texts($row)]);
    }

    /**
     * Types 3 and 4: the rows are written one by one, so a long result needs
     * no copy in memory. "return" comes last (members are found by name), so
     * that it can still tell a reading that broke off.
     */
    private function selectRows(PDO $pdo, string $sql, bool $withFields): void
    {
        $st = $pdo->query($sql);
        echo '{"cmd":', $withFields ? 4 : 3, ',';
        if ($withFields) {
            echo '"fields":', json_encode(self::fields($st), CM_JSON_FLAGS), ',';
        }
        echo '"table":[';
        $end = ',"return":0}';
        try {
            $first = true;
            while (($row = $st->fetch(PDO::FETCH_NUM)) !== false) {
                echo $first ? '' : ',', json_encode(self::texts($row), CM_JSON_FLAGS);
                $first = false;
            }
            $st->closeCursor();
        } catch (PDOException $e) {
            $end = ',"return":-1,"error":' . json_encode($e->getMessage(), CM_JSON_FLAGS) . '}';
        }
        echo ']', $end;
    }

    private static function fields(PDOStatement $st): array
    {
        $fields = [];
        for ($i = 0, $n = $st->columnCount(); $i < $n; $i++) {
            $meta = $st->getColumnMeta($i) ?: [];
            $native = (string)($meta['native_type'] ?? '');
            $length = (int)($meta['len'] ?? -1);
            if ($length > 0 && in_array($native, CM_CHARACTER_TYPES, true)) {
                $length = intdiv($length + 3, 4);
            }
            $fields[] = [
                'name' => (string)($meta['name'] ?? ''),
                'type' => CM_MYSQL_TYPES[$native] ?? -1,
                'length' => min($length, 0x7fffffff),
            ];
        }
        return $fields;
    }

    private function base(PDO $pdo, string $filter): void
    {
        if ($filter === '') {
            $tables = $pdo->query('SHOW TABLES')->fetchAll(PDO::FETCH_COLUMN);
        } else {
            $st = $pdo->prepare('SHOW TABLES LIKE ?');
            $st->execute([$filter]);
            $tables = $st->fetchAll(PDO::FETCH_COLUMN);
        }
        $base = [];
        $ret = 0;
        foreach ($tables as $table) {
            try {
                $columns = $pdo->query('SHOW COLUMNS FROM `' . str_replace('`', '``', (string)$table) . '`')
                    ->fetchAll(PDO::FETCH_NUM);
            } catch (PDOException $e) {
                // A table dropped since the list was read (by another
                // workstation) is no longer part of the base: it is left out
                // silently. A table that cannot be described (a broken view)
                // is left out too, and the listing says so; the others are
                // still listed.
                if ((int)($e->errorInfo[1] ?? 0) !== 1146) {
                    $ret = -1;
                }
                continue;
            }
            $base[] = ['table' => (string)$table, 'columns' => $columns];
        }
        self::reply(5, $ret, ['base' => $base]);
    }
}

function cm_main(): void
{
    header('Content-Type: application/json; charset=utf-8');
    header('Cache-Control: no-store');
    if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
        http_response_code(405);
        header('Allow: POST');
        echo json_encode(['error' => 'POST attendu'], CM_JSON_FLAGS);
        return;
    }
    // A batch is carried out whole even when the program stops waiting.
    ignore_user_abort(true);
    $cfg = cm_config();
    [$session, $commands] = cm_parse_body((string)file_get_contents('php://input'));
    $address = (string)($_SERVER['REMOTE_ADDR'] ?? '');
    (new CmBatch($cfg, new CmStore($cfg), $address, $session))->run($commands);
}

cm_main();
