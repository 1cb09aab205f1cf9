// Starts the real program for an end-to-end test: its own copy of the executable in a temporary
// folder (so the default data folder, the webview's storage and HOME belong to this test alone),
// driven by WebKitWebDriver. File-manager and mail launches reach a stub xdg-open that records its
// argument list.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { newSession } from './webdriver.mjs';

const BIN = process.env.TARNWICK_BIN ?? path.resolve('build/tarnwick');
const ARTIFACTS = path.resolve('tests/e2e/artifacts');

// Every folder made here holds a copy of the 60 MB executable; they are removed when the test
// process ends, or a day of test runs fills the disk. TARNWICK_KEEP_FOLDERS=1 keeps them.
const made = [];
process.on('exit', () => {
  if (process.env.TARNWICK_KEEP_FOLDERS === '1') return;
  for (const root of made) {
    try { fs.rmSync(root, { recursive: true, force: true }); } catch { /* still in use: left */ }
  }
});

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

/** Writes `files` ({relative path: text or Buffer}) under `dir`. */
export function writeFiles(dir, files = {}) {
  for (const [rel, content] of Object.entries(files)) {
    const full = path.join(dir, rel);
    fs.mkdirSync(path.dirname(full), { recursive: true });
    fs.writeFileSync(full, content);
  }
}

/**
 * The driver starts this wrapper instead of the program: it records the program's process id (so
 * a test acts on its own window only) and its exit code.
 */
export function writeRunner(folder, args = []) {
  const quoted = args.map((a) => `'${a.replace(/'/g, `'\\''`)}'`).join(' ');
  fs.writeFileSync(path.join(folder.app, 'run.sh'), `#!/bin/sh
"${folder.app}/tarnwick" ${quoted} "$@" &
child=$!
echo $child > "${folder.root}/pid"
trap 'kill $child 2>/dev/null' TERM INT HUP
wait $child
echo $? > "${folder.root}/exit-code"
`, { mode: 0o755 });
}

/** Makes the folder a test's program lives in; reusable across restarts of the program. */
export function makeAppFolder({ files = {} } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-e2e-'));
  made.push(root);
  const app = path.join(root, 'app');
  const home = path.join(root, 'home');
  const stubs = path.join(root, 'stubs');
  for (const d of [app, home, stubs]) fs.mkdirSync(d, { recursive: true });
  fs.copyFileSync(BIN, path.join(app, 'tarnwick'));
  fs.chmodSync(path.join(app, 'tarnwick'), 0o755);
  writeRunner({ root, app });
  fs.writeFileSync(path.join(stubs, 'xdg-open'),
    `#!/bin/sh\nprintf '%s\\n' "xdg-open" "$@" "--" >> "${root}/launches.log"\n`, { mode: 0o755 });
  writeFiles(app, files);
  return { root, app, home, stubs, dataDir: app };
}

/**
 * The web view draws on the CPU in test runs: under Xvfb its GPU drawing goes through Mesa's
 * software GL driver, whose faults have ended the page's process in the middle of a test.
 * WebKit's own switch moves painting to the CPU. The program's test-only setting that turns off
 * accelerated compositing (TARNWICK_TEST_HARDWARE_ACCELERATION=never) is not used yet: without
 * compositing a screenshot waits for a frame the page draws only when something on it changes
 * (Session.screenshot now sees to that), and waits after page actions have yet to be measured
 * with it over many runs.
 */
const CPU_DRAWING = { WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' };

/**
 * Starts the program in `folder` (from makeAppFolder) and opens a WebDriver session on it.
 * With `pageMayEnd` a test may end the page's process itself; otherwise the program is stopped
 * when that process ends.
 * Returns { session, folder, exitCode(), launches(), pid(), pagePids(), windowId(), reconnect(), stop(),
 * log() }.
 */
export async function startApp(folder = makeAppFolder(), { env = {}, pageMayEnd = false } = {}) {
  fs.rmSync(path.join(folder.root, 'exit-code'), { force: true });
  const port = await freePort();
  const childEnv = {
    ...process.env,
    HOME: folder.home,
    PATH: `${folder.stubs}:${process.env.PATH}`,
    TARNWICK_AUTOMATION: '1',
    ...CPU_DRAWING,
    ...env,
  };
  delete childEnv.DBUS_SESSION_BUS_ADDRESS;
  delete childEnv.USERPROFILE;
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverLog = '';
  // When the page's process dies (under software GL a fault inside the GL driver can end it), the
  // driver waits on the dead page for ever. The program and the driver are ended at once instead,
  // so the test fails now, saying why, rather than when the whole run times out.
  let pageGone = false;
  driver.stderr.on('data', (d) => {
    driverLog += d;
    if (pageMayEnd || pageGone || !/the page's process ended/.test(driverLog)) return;
    pageGone = true;
    process.stderr.write(`The program's page process ended; stopping it (${folder.app}).\n${driverLog}\n`);
    try { process.kill(Number(fs.readFileSync(path.join(folder.root, 'pid'), 'utf8').trim()), 'SIGKILL'); } catch { /* gone */ }
    driver.kill('SIGKILL');
  });
  const base = `http://127.0.0.1:${port}`;
  let session;
  try {
    session = await newSession(base, {
      'webkitgtk:browserOptions': { binary: path.join(folder.app, 'run.sh'), args: [] },
    });
  } catch (e) {
    driver.kill('SIGKILL');
    throw new Error(`${e.message}\n${driverLog}`);
  }
  // The page is ready once the bridge script ran, the start page loaded and start-up went idle
  // (its first view drawn and the libraries loaded after it have run): a test that acts earlier
  // races the page's late scripts.
  const end = Date.now() + 60000;
  const idle = 'return document.readyState === "complete" && !!window.__TARNWICK__'
    + ' && performance.getEntriesByName("tarnwick-idle").length > 0;';
  while (!(await session.execute(idle).catch(() => false))) {
    if (Date.now() > end) throw new Error('The page did not load.');
    await new Promise((r) => setTimeout(r, 50));
  }

  const exitCode = async (timeoutMs = 10000) => {
    const file = path.join(folder.root, 'exit-code');
    const stop = Date.now() + timeoutMs;
    while (!fs.existsSync(file) || fs.readFileSync(file, 'utf8').trim() === '') {
      if (Date.now() > stop) return null;
      await new Promise((r) => setTimeout(r, 50));
    }
    return Number(fs.readFileSync(file, 'utf8').trim());
  };
  const launches = () => {
    const file = path.join(folder.root, 'launches.log');
    if (!fs.existsSync(file)) return [];
    return fs.readFileSync(file, 'utf8').split('--\n').filter(Boolean).map((b) => b.trimEnd().split('\n'));
  };
  const pid = () => Number(fs.readFileSync(path.join(folder.root, 'pid'), 'utf8').trim());
  const drivers = [driver];
  /**
   * The driver drops its session when the page's process ends. This opens a new session on the
   * same running program, through a second driver that connects to the program's inspector
   * server, and returns it (app.session is then that one too).
   */
  const reconnect = async () => {
    const environ = fs.readFileSync(`/proc/${pid()}/environ`, 'utf8').split('\0');
    const target = environ.find((v) => v.startsWith('WEBKIT_INSPECTOR_SERVER='))?.slice('WEBKIT_INSPECTOR_SERVER='.length);
    if (!target) throw new Error('The program has no inspector server to connect to.');
    const again = await freePort();
    const extra = spawn('WebKitWebDriver', [`--port=${again}`, `--target=${target}`], { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'] });
    extra.stderr.on('data', (d) => { driverLog += d; });
    drivers.push(extra);
    session = await newSession(`http://127.0.0.1:${again}`, {});
    return session;
  };
  const stop = async () => {
    await session.close();
    for (const d of drivers) d.kill('SIGTERM');
    await new Promise((r) => setTimeout(r, 100));
    for (const d of drivers) if (d.exitCode === null) d.kill('SIGKILL');
    // A driver that reached the program through its inspector server does not end it, and the
    // program holds the first driver's stderr open, which would keep the test run alive for ever.
    if (drivers.length > 1 && (await exitCode(0)) === null) {
      try { process.kill(pid(), 'SIGKILL'); } catch { /* gone */ }
      await exitCode(10000);
    }
  };
  /** The process ids of the program's page processes (WebKit's web processes, its children). */
  const pagePids = () => childrenOf(pid()).filter(([, name]) => name === 'WebKitWebProces').map(([child]) => child);
  /** The X11 id of the program's own top-level window (tests run side by side, each with one). */
  const windowId = () => execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid()), '--name', '^Tarnwick$'],
    { encoding: 'utf8' }).trim().split('\n')[0];
  /** What the driver and the program wrote on stderr so far. */
  const log = () => driverLog;
  return {
    get session() { return session; },
    folder, exitCode, launches, pid, pagePids, windowId, reconnect, stop, log,
  };
}

/** [pid, name] of each child process of `parent`, from /proc. */
function childrenOf(parent) {
  const out = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    // pid (name) state ppid ...: the name may hold spaces and parentheses.
    const close = stat.lastIndexOf(')');
    const ppid = Number(stat.slice(close + 2).split(' ')[1]);
    if (ppid === parent) out.push([Number(entry), stat.slice(stat.indexOf('(') + 1, close)]);
  }
  return out;
}

/** The page's bridge call, from the test: resolves with the answer or throws the sentence. */
export function invoke(session, cmd, args, options) {
  return session.evaluate('(cmd, args, options) => window.__TARNWICK__.invoke(cmd, args, options)', cmd, args ?? {}, options ?? {});
}

/** Runs `fn(app)` with a started program; saves a screenshot when it fails, always stops it. */
export async function withApp(t, options, fn) {
  const app = await startApp(options?.folder, options ?? {});
  try {
    return await fn(app);
  } catch (e) {
    try {
      fs.mkdirSync(ARTIFACTS, { recursive: true });
      fs.writeFileSync(path.join(ARTIFACTS, `${t.name.replace(/[^\w-]+/g, '_')}.png`), await app.session.screenshot());
    } catch { /* the window may be gone */ }
    throw e;
  } finally {
    await app.stop();
  }
}
