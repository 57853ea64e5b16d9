// Plays the browser build (build/web) in headless Chromium (/usr/bin/chromium,
// driven through puppeteer-core): the title, a tap through the login roulette
// to the lobby, machine 1, a spin that charges its bet and settles, then a
// reload that keeps the record. The page's state is the game's --state-json
// object. Screenshots land in build/web-test/ to be looked at.
//
// usage: node play_test.mjs [WEB_DIR] [OUT_DIR]
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const webDir = path.resolve(process.argv[2] || path.join(root, 'build', 'web'));
const outDir = path.resolve(process.argv[3] || path.join(root, 'build', 'web-test'));
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';

// Master modes and machine states the checks wait for (app/slot.h, machines/).
const MODE_TITLE = 12, MODE_LOBBY = 22, MODE_MACHINE1 = 32, MODE_LOGIN = 112;
const MACHINE_NORMAL = 52, SPIN_IDLE = 20, SPIN_REELS = 40;
const BET_MACHINE1_STEP0 = 5000;  // 50 lines x 100 coins
const DESIGN_H = 320;

let failures = 0;
function check(ok, what, got) {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.log(`FAILED: ${what}${got === undefined ? '' : ` (got ${JSON.stringify(got)})`}`);
  }
}

// --- a static server on the loopback address -----------------------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.pack': 'application/octet-stream' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- the page ------------------------------------------------------------------------------

const state = (page) => page.evaluate(() => (window.Module && Module.calledRun ? slotState() : null));

async function waitState(page, pred, what, ms = 60000) {
  const end = Date.now() + ms;
  let s = null;
  while (Date.now() < end) {
    s = await state(page);
    if (s && pred(s)) return s;
    await new Promise((r) => setTimeout(r, 100));
  }
  check(false, what, s && { mode_no: s.mode_no, machine_mode: s.machine_mode, spin_state: s.spin_state });
  throw new Error(`gave up waiting: ${what}`);
}

// A tap at a design point (origin bottom left, 320 points high), as the player's mouse.
async function tap(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const k = r.height / DESIGN_H;
  await page.mouse.click(r.left + x * k, r.top + (DESIGN_H - y) * k);
}

async function fingerTap(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, height: b.height };
  });
  const k = r.height / DESIGN_H;
  await page.touchscreen.tap(r.left + x * k, r.top + (DESIGN_H - y) * k);
}

async function designWidth(page) {
  return page.evaluate((h) => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return b.width * h / b.height;
  }, DESIGN_H);
}

// Distinct colours of the canvas's picture (a blank or one-colour canvas has few).
const colours = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const t = document.createElement('canvas');
  t.width = 160; t.height = 107;
  const g = t.getContext('2d');
  g.drawImage(c, 0, 0, t.width, t.height);
  const px = g.getImageData(0, 0, t.width, t.height).data;
  const seen = new Set();
  for (let i = 0; i < px.length; i += 4) seen.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
  return seen.size;
});

async function shot(page, name) {
  const file = path.join(outDir, name);
  await page.screenshot({ path: file });
  console.log(`screenshot: ${file}`);
}

// Machine 1 at bet step 0 from the lobby: its picture, then the bet panel's row.
async function openMachine1(page, w) {
  await tap(page, 0.2 * w, 160);
  await new Promise((r) => setTimeout(r, 300));
  await tap(page, w / 2 + 60, 160 + 1.5 * 44 - 5);
  return waitState(page, (t) => t.mode_no === MODE_MACHINE1 && t.machine_mode === MACHINE_NORMAL &&
                                t.spin_state === SPIN_IDLE, 'machine 1 opens and waits for a spin');
}

async function main() {
  if (!fs.existsSync(path.join(webDir, 'slot.wasm'))) {
    console.log(`no browser build in ${webDir} (scripts/web builds it)`);
    process.exit(1);
  }
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(webDir);
  const port = server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'slot-web-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=960,640',
                '--autoplay-policy=no-user-gesture-required', '--no-first-run', '--no-default-browser-check',
                '--disable-dev-shm-usage'];
  // Chromium's sandbox cannot start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args,
                                           userDataDir: profile, defaultViewport: { width: 960, height: 640 } });
  const log = [];
  try {
    const page = await browser.newPage();
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => { failures++; console.log(`FAILED: page error: ${e.message}`); });
    const url = `http://127.0.0.1:${port}/index.html?seed=7&date=2026-12-20`;
    // Machine 1's pack comes late, as over a slow line: the title must not wait for it.
    await page.setRequestInterception(true);
    let held = 0, intercepting = true;
    page.on('request', (req) => {
      if (!intercepting) return;
      if (req.url().endsWith('/packs/kanzashi.pack') && held++ === 0) {
        setTimeout(() => req.continue(), 3000);
      } else {
        req.continue();
      }
    });
    // Sound: the audio contexts the page makes and the sounds it starts on them.
    await page.evaluateOnNewDocument(() => {
      window.slotSounds = { contexts: [], started: 0 };
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(...a) { super(...a); window.slotSounds.contexts.push(this); }
      };
      const make = Real.prototype.createBufferSource;
      Real.prototype.createBufferSource = function () { window.slotSounds.started++; return make.call(this); };
    });
    await page.goto(url, { waitUntil: 'load' });

    // The title, drawn, while a machine's pack is still on its way.
    let s = await waitState(page, (t) => t.mode_no === MODE_TITLE && t.load_count_common === 4, 'the title shows');
    check(await page.evaluate(() => Module.slotPacksPending > 0), 'the title shows before every pack is in');
    await new Promise((r) => setTimeout(r, 500));
    check((await colours(page)) > 30, 'the title is drawn on the canvas', await colours(page));
    check(s.coins === 2500000, 'a new player starts with 2,500,000 coins', s.coins);
    await shot(page, 'title.png');

    // A tap starts; the first launch of the day shows the roulette, taps spin it and collect.
    const w = await designWidth(page);
    await tap(page, w / 2, 160);
    s = await waitState(page, (t) => t.mode_no === MODE_LOGIN || t.mode_no === MODE_LOBBY, 'the tap leaves the title');
    check(s.mode_no === MODE_LOGIN, 'the first visit of the day opens the login roulette', s.mode_no);
    const coinsBeforeLogin = s.coins;
    const end = Date.now() + 60000;
    // Taps only while the roulette runs (modes 110-112), none on the lobby behind it.
    while (s.mode_no >= 110 && s.mode_no <= MODE_LOGIN && Date.now() < end) {
      await tap(page, w / 2, 160);
      await new Promise((r) => setTimeout(r, 700));
      s = await state(page);
    }
    s = await waitState(page, (t) => t.mode_no === MODE_LOBBY && t.load_count_slot1 === 4, 'the lobby runs, machine 1 loaded');
    check(s.coins > coinsBeforeLogin, 'the roulette\'s prize is credited', { before: coinsBeforeLogin, after: s.coins });
    check(s.login_day >= 1, 'the login day is counted', s.login_day);
    check(!log.some((t) => t.includes('cannot load texture')), 'a texture of a late pack waits for it',
          log.filter((t) => t.includes('cannot load texture')));
    intercepting = false;
    await page.setRequestInterception(false);
    await new Promise((r) => setTimeout(r, 500));
    await shot(page, 'lobby.png');

    // F11: the page goes full screen and the canvas is fitted to the screen; the machine
    // is then chosen with taps on that canvas.
    await page.keyboard.press('F11');
    const fitted = await page.waitForFunction(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      return document.fullscreenElement === document.documentElement &&
             Math.abs(c.width / c.height - 1.5) < 0.01 && (Math.abs(c.width - innerWidth) < 2 || Math.abs(c.height - innerHeight) < 2);
    }, { timeout: 5000 }).then(() => true, () => false);
    check(fitted, 'F11 puts the page full screen with the canvas fitted to it',
          await page.evaluate(() => ({ full: !!document.fullscreenElement, w: innerWidth, h: innerHeight,
                                       canvas: document.getElementById('canvas').style.cssText })));
    s = await openMachine1(page, await designWidth(page));
    await page.keyboard.press('F11');
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 }).catch(() => {});
    check(s.bet_coin_id === 0 && s.slot_type_id === 1, 'machine 1 at the first bet step', s);
    await new Promise((r) => setTimeout(r, 500));
    await shot(page, 'machine.png');

    // Space spins: the bet is taken at once, the spin settles back to idle.
    const before = s;
    await page.keyboard.press('Space');
    s = await waitState(page, (t) => t.spin_counter === before.spin_counter + 1, 'Space starts a spin', 10000);
    check(s.coins === before.coins - BET_MACHINE1_STEP0, 'the spin takes its bet before its reels stop',
          { before: before.coins, now: s.coins, spin_state: s.spin_state });
    await shot(page, 'spinning.png');

    // A hidden tab is the app in the background: the reels stand still until it shows again.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const played = () => page.evaluate(() => Module.slotPlayedFrames());
    await setHidden(true);
    const hiddenAt = { frames: await played(), state: await state(page) };
    await new Promise((r) => setTimeout(r, 1000));
    const stillHidden = { frames: await played(), state: await state(page) };
    check(stillHidden.frames === hiddenAt.frames && stillHidden.state.spin_state === hiddenAt.state.spin_state,
          'a hidden tab stops the game', { frames: [hiddenAt.frames, stillHidden.frames] });
    await setHidden(false);
    await new Promise((r) => setTimeout(r, 500));
    check((await played()) > stillHidden.frames, 'the game plays on when the tab shows again');
    // P pauses the same way, and a tab hidden and shown again while paused stays paused.
    await page.keyboard.press('p');
    const pausedAt = await played();
    await setHidden(true);
    await setHidden(false);
    await new Promise((r) => setTimeout(r, 500));
    check((await played()) === pausedAt, 'P pauses the game, and showing the tab again keeps the pause',
          { frames: [pausedAt, await played()] });
    await page.keyboard.press('p');
    await new Promise((r) => setTimeout(r, 500));
    check((await played()) > pausedAt, 'P again plays on');
    s = await waitState(page, (t) => t.machine_mode === MACHINE_NORMAL && t.spin_state === SPIN_IDLE &&
                                     t.spin_counter === before.spin_counter + 1 && !t.free_mode && !t.high_mode,
                        'the spin settles', 120000);
    // A spin that started no feature pays its line total; a feature pays more on top.
    const plain = s.free_count === 0 && s.high_count === 0 && s.bonus_game_count === before.bonus_game_count &&
                  s.jackpot > before.jackpot;
    const expected = before.coins - BET_MACHINE1_STEP0 + s.total_pay;
    check(plain ? s.coins === expected : s.coins >= expected, 'the settled coins are the bet less, plus its pay',
          { before: before.coins, total_pay: s.total_pay, after: s.coins, plain });
    check(s.jackpot === before.jackpot + BET_MACHINE1_STEP0 / 20 || !plain, '5 % of the bet feeds the jackpot',
          { before: before.jackpot, after: s.jackpot });
    const settled = s;
    const sound = await page.evaluate(() => ({ contexts: slotSounds.contexts.map((c) => c.state),
                                               started: slotSounds.started }));
    check(sound.contexts.includes('running') && sound.started > 0, 'sound plays through Web Audio', sound);
    check(!log.some((t) => /cannot decode the sound|no sound output/.test(t)), 'every sound decodes',
          log.filter((t) => /sound/.test(t)));
    await shot(page, 'settled.png');

    // The record is written through to IndexedDB; a reload plays on with it.
    await page.waitForFunction(() => Module.slotSyncIdle(), { timeout: 10000 });
    await new Promise((r) => setTimeout(r, 500));
    await page.waitForFunction(() => Module.slotSyncIdle(), { timeout: 10000 });
    await page.reload({ waitUntil: 'load' });
    s = await waitState(page, (t) => t.mode_no === MODE_TITLE, 'the title after the reload');
    check(s.coins === settled.coins, 'the reload keeps the coins', { before: settled.coins, after: s.coins });
    check(s.spin_counter === settled.spin_counter, 'the reload keeps the spin count', s.spin_counter);
    check(s.login_day === settled.login_day, 'the reload keeps the login day', s.login_day);
    // This time a finger, as on a phone.
    await page.setViewport({ width: 960, height: 640, hasTouch: true });
    await new Promise((r) => setTimeout(r, 300));
    await fingerTap(page, w / 2, 160);
    s = await waitState(page, (t) => t.mode_no === MODE_LOGIN || t.mode_no === MODE_LOBBY, 'a finger\'s tap after the reload');
    check(s.mode_no === MODE_LOBBY, 'the same day\'s second visit goes straight to the lobby', s.mode_no);

    // A tab closed while the reels turn: the next visit finishes that game.
    // A losing spin is over (its row written) as it takes its bet, so the
    // tab closes on the first spin whose game is still under way.
    await openMachine1(page, w);
    let paid = await state(page);
    for (let tries = 0; ; ++tries) {
      paid = await waitState(page, (t) => t.machine_mode === MACHINE_NORMAL && t.spin_state === SPIN_IDLE,
                             'machine 1 waits for a spin', 30000);
      await page.keyboard.press('Space');
      s = await waitState(page, (t) => t.spin_counter === paid.spin_counter + 1 && t.spin_state === SPIN_REELS,
                          'a spin turns its reels', 10000);
      if (s.game_open === 1 || tries >= 40) break;
    }
    check(s.game_open === 1, 'a spin whose game is under way as its reels turn', s);
    await page.waitForFunction(() => Module.slotSyncIdle(), { timeout: 10000 });
    await page.close();
    const next = await browser.newPage();
    const nextLog = [];
    next.on('console', (m) => { nextLog.push(m.text()); log.push(m.text()); });
    await next.goto(url, { waitUntil: 'load' });
    s = await waitState(next, (t) => t.mode_no === MODE_TITLE, 'the title at the visit after the closed tab');
    check(nextLog.some((t) => t.includes('was interrupted')), 'the interrupted game is finished at the next visit',
          nextLog.filter((t) => t.startsWith('game:')));
    check(s.spin_counter === paid.spin_counter + 1, 'the interrupted spin stays counted', s.spin_counter);
    check(s.coins >= paid.coins - BET_MACHINE1_STEP0, 'the interrupted spin cost its bet and no more',
          { before: paid.coins, after: s.coins });
    await next.close();

    // A browser that refuses storage: the game plays, with a notice.
    const refusing = await browser.newPage();
    await refusing.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get: () => undefined });
    });
    await refusing.goto(url, { waitUntil: 'load' });
    s = await waitState(refusing, (t) => t.mode_no === MODE_TITLE, 'the title without storage');
    const text = await refusing.evaluate(() => {
      const n = document.getElementById('notice');
      return n.style.display === 'none' ? '' : n.textContent;
    });
    check(/progress will not be kept/.test(text), 'the page says progress will not be kept', text);
    check(s.coins === 2500000 && s.spin_counter === 0, 'without storage a new record plays', s);
    await tap(refusing, w / 2, 160);
    await waitState(refusing, (t) => t.mode_no === MODE_LOGIN || t.mode_no === MODE_LOBBY,
                    'a tap plays on without storage');
    await new Promise((r) => setTimeout(r, 1500));  // past the screen's fade-in
    check((await colours(refusing)) > 30, 'the game draws without storage', await colours(refusing));
    await shot(refusing, 'no-storage.png');

    // Escape with nothing open ends the game as on the desktop; the page says how to go on.
    await refusing.keyboard.press('Escape');
    const ended = await refusing.waitForFunction(
      () => /Reload the page/.test(document.getElementById('status').textContent) &&
            document.getElementById('status').style.display !== 'none', { timeout: 10000 }).then(() => true, () => false);
    check(ended, 'Escape ends the game and the page asks for a reload',
          await refusing.evaluate(() => document.getElementById('status').textContent));
  } catch (e) {
    failures++;
    console.log(`FAILED: ${e.stack || e.message}`);
  } finally {
    fs.writeFileSync(path.join(outDir, 'console.log'), log.join('\n') + '\n');
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} check(s) failed; the page's log is in ${outDir}/console.log` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

main();
