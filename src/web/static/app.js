// The web console's pages: each fetches its JSON and fills itself in. Its
// only library is Leaflet, served by the station like the pages: the page
// talks to this station only (and to the tile server TILES= names).
import { $, api, state, say, whenLoggedOut } from './js/common.js';
import { t, translatePage } from './js/i18n.js';
import { status } from './js/status.js';
import { traffic, setUpTraffic } from './js/traffic.js';
import { map, setUpMap } from './js/map.js';
import { heard, setUpHeard } from './js/heard.js';
import { talk, setUpTalk } from './js/talk.js';
import { objects, setUpObjects } from './js/objects.js';
import { setup, setUpSetup } from './js/setup.js';
import { statistics } from './js/stats.js';

const pages = { status, traffic, map, heard, talk, objects, setup, statistics };
const fail = (e) => say(e.message, true);

function showLogin(why) {
  $('login').hidden = false;
  for (const p of document.querySelectorAll('.page')) p.hidden = true;
  if (why) $('login-note').textContent = why;
  $('password').focus();
}

// "#page" or "#page?key=value".
function route() {
  const [page, query] = location.hash.slice(1).split('?');
  return { page: pages[page] ? page : 'status', params: new URLSearchParams(query || '') };
}

async function show() {
  const { page, params } = route();
  // A message belongs to the page it was said on.
  if (page !== state.page) say('');
  state.page = page;
  for (const a of document.querySelectorAll('#nav a')) {
    const current = a.dataset.page === page;
    a.classList.toggle('current', current);
    if (current) a.setAttribute('aria-current', 'page'); else a.removeAttribute('aria-current');
  }
  for (const p of document.querySelectorAll('.page')) p.hidden = p.id !== 'page-' + page;
  try {
    await pages[page](params);
  } catch (e) {
    fail(e);
  }
}

function setUpFrame() {
  $('login-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    try {
      const r = await api('/api/login', { method: 'POST', json: { password: $('password').value } });
      state.csrf = r.csrf;
      $('password').value = '';
      $('login').hidden = true;
      $('logout').hidden = false;
      say('');
      show();
    } catch (e) { fail(e); }
  });
  $('logout').addEventListener('click', async () => {
    try { await api('/api/logout', { method: 'POST', json: {} }); } catch { /* gone already */ }
    state.csrf = '';
    location.reload();
  });
}

async function start() {
  translatePage(document.body);
  document.documentElement.dir = 'ltr';
  whenLoggedOut(showLogin);
  setUpFrame();
  setUpTraffic(fail);
  setUpMap();
  setUpHeard(fail);
  setUpTalk();
  setUpObjects();
  setUpSetup();
  const s = await api('/api/session');
  state.csrf = s.csrf;
  $('logout').hidden = !s.loggedIn;
  if (!s.passwordSet) $('login-note').textContent = t('No password is set: set one with guidepostd --set-web-password as the user the program runs as (for the installed service, as root: runuser -u guidepost -- guidepostd --set-web-password), then restart it');
  window.addEventListener('hashchange', show);
  if (!s.loggedIn && !s.publicPages) showLogin();
  else show();
  setInterval(() => { if (state.page === 'status' && $('login').hidden) status().catch(() => {}); }, 5000);
}

start().catch(fail);
