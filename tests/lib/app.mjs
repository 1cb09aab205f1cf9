// Starts the real program for an end-to-end test: its own copy of the executable in a temporary
// folder (so the default data folder, the webview's storage and HOME belong to this test alone),
// driven by WebKitWebDriver. File-manager and mail launches reach a stub xdg-open that records its
// argument list.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { newSession } from './webdriver.mjs';

const BIN = process.env.TARNWICK_BIN ?? path.resolve('build/tarnwick');
const ARTIFACTS = path.resolve('tests/e2e/artifacts');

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
 * Starts the program in `folder` (from makeAppFolder) and opens a WebDriver session on it.
 * Returns { session, folder, exitCode(), launches(), pid(), stop() }.
 */
export async function startApp(folder = makeAppFolder(), { env = {} } = {}) {
  fs.rmSync(path.join(folder.root, 'exit-code'), { force: true });
  const port = await freePort();
  const childEnv = {
    ...process.env,
    HOME: folder.home,
    PATH: `${folder.stubs}:${process.env.PATH}`,
    TARNWICK_AUTOMATION: '1',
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
    if (pageGone || !/the page's process ended/.test(driverLog)) return;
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
  // The page is ready once the bridge script ran and the start page loaded.
  const end = Date.now() + 60000;
  while (!(await session.execute('return document.readyState === "complete" && !!window.__TARNWICK__;').catch(() => false))) {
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
  const stop = async () => {
    await session.close();
    driver.kill('SIGTERM');
    await new Promise((r) => setTimeout(r, 100));
    if (driver.exitCode === null) driver.kill('SIGKILL');
  };
  return { session, folder, exitCode, launches, pid, stop };
}

/** The page's bridge call, from the test: resolves with the answer or throws the sentence. */
export function invoke(session, cmd, args, options) {
  return session.evaluate('(cmd, args, options) => window.__TARNWICK__.invoke(cmd, args, options)', cmd, args ?? {}, options ?? {});
}

/** Runs `fn(app)` with a started program; saves a screenshot when it fails, always stops it. */
export async function withApp(t, options, fn) {
  const app = await startApp(options?.folder, options);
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
