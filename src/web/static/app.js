'use strict';
// The web console's pages: each fetches its JSON and fills itself in. No
// library and nothing from elsewhere: the page talks to this station only.

const state = { csrf: '', page: 'status', live: null, map: null };
const $ = (id) => document.getElementById(id);

function say(text, isError) {
  const m = $('message');
  m.textContent = text || '';
  m.className = isError ? 'error' : '';
}

async function api(path, options = {}) {
  const o = Object.assign({ credentials: 'same-origin', headers: {} }, options);
  if (o.method && o.method !== 'GET') o.headers['X-CSRF-Token'] = state.csrf;
  if (o.json !== undefined) {
    o.headers['Content-Type'] = 'application/json';
    o.body = JSON.stringify(o.json);
  }
  const r = await fetch(path, o);
  let body = {};
  try { body = await r.json(); } catch (e) { body = {}; }
  if (r.status === 401) showLogin(body.error);
  if (!r.ok) throw new Error(body.error || ('HTTP ' + r.status));
  return body;
}

async function change(path, json) {
  try {
    const r = await api(path, { method: 'POST', json });
    say(r.message || 'Done');
    return true;
  } catch (e) {
    say(e.message, true);
    return false;
  }
}

function cell(row, text, cls) {
  const td = document.createElement('td');
  td.textContent = text === undefined || text === null ? '' : String(text);
  if (cls) td.className = cls;
  row.appendChild(td);
  return td;
}

function fillRows(tbody, items, fill) {
  tbody.replaceChildren();
  for (const it of items) {
    const tr = document.createElement('tr');
    fill(tr, it);
    tbody.appendChild(tr);
  }
}

function facts(dl, pairs) {
  dl.replaceChildren();
  for (const [k, v] of pairs) {
    const dt = document.createElement('dt'); dt.textContent = k;
    const dd = document.createElement('dd'); dd.textContent = String(v);
    dl.append(dt, dd);
  }
}

function duration(s) {
  const d = Math.floor(s / 86400), h = Math.floor(s % 86400 / 3600), m = Math.floor(s % 3600 / 60);
  return (d ? d + ' d ' : '') + h + ' h ' + m + ' min';
}

// ------------------------------------------------------------------ pages
const pages = {
  async status() {
    const s = await api('/api/status');
    $('st-version').textContent = s.version;
    $('st-callsign').textContent = s.callsign;
    $('st-service').textContent = s.serviceObject;
    $('st-uptime').textContent = duration(s.uptimeSeconds);
    $('st-history').textContent = s.history.available ? 'kept' : ('off: ' + s.history.problem);
    fillRows($('st-ports'), s.ports, (tr, p) => {
      cell(tr, p.number); cell(tr, p.description);
      cell(tr, p.state, p.up ? 'up' : 'down').dataset.port = p.number;
    });
    fillRows($('st-objects'), s.objectsOnAir, (tr, o) => {
      cell(tr, o.name); cell(tr, o.withdrawAt ? new Date(o.withdrawAt).toLocaleTimeString() : 'stays');
    });
    fillRows($('st-waiting'), s.waitingMessages, (tr, m) => {
      cell(tr, m.addressee); cell(tr, m.number); cell(tr, m.copies); cell(tr, m.text);
    });
    const c = s.counters;
    facts($('st-counters'), [['Packets received', c.packetsReceived], ['Packets sent', c.packetsSent],
      ['Queries answered', c.queriesAnswered], ['Acks received', c.acksReceived],
      ['Acks sent', c.acksSent], ['Retries', c.retries], ['Messages given up', c.messagesGivenUp],
      ['Announcements', c.announcements], ['Info objects stored', s.storedObjects]]);
  },

  async traffic() {
    const call = $('traffic-call').value.trim();
    const t = await api('/api/traffic?limit=200&call=' + encodeURIComponent(call));
    const rows = $('traffic-rows');
    rows.replaceChildren();
    for (const p of t.packets) addTraffic(p, false);
    openLive();
  },

  async map() {
    const img = $('map-image');
    if (!img.src) {
      img.addEventListener('load', () => drawMap());
      img.addEventListener('error', () => say('The station has no map', true));
      img.src = '/api/map/image';
    } else {
      drawMap();
    }
  },

  async objects() {
    const o = await api('/api/objects');
    $('objects-note').textContent = o.objects.length + ' of ' + o.capacity + ' objects'
      + (o.editorOpen ? ' - the Objects editor window is open: changes wait until it closes' : '');
    fillRows($('objects-rows'), o.objects, (tr, ob) => {
      cell(tr, ob.name, 'mono'); cell(tr, ob.text); cell(tr, ob.lat, 'mono'); cell(tr, ob.lon, 'mono');
      const td = cell(tr, '');
      const button = (label, action) => {
        const b = document.createElement('button');
        b.type = 'button'; b.textContent = label; b.dataset.name = ob.name; b.dataset.action = action;
        td.appendChild(b);
      };
      button('Edit Name', 'rename'); button('Edit Text', 'text'); button('Delete', 'delete');
    });
  },

  async setup() {
    const s = await api('/api/setup');
    for (const k of ['CALLSIGN', 'GUIDEPOST_LAT', 'GUIDEPOST_LON', 'INFO_OBJECT_CALL', 'INFO_OBJECT_TEXT', 'DEFAULT_PATH'])
      $(k).value = s[k];
    $('BROADCAST_ENABLED').checked = s.BROADCAST_ENABLED;
    const st = s.station;
    $('station-callsign').value = st.callsign;
    $('station-latitude').value = st.latitude;
    $('station-longitude').value = st.longitude;
    $('station-ports').value = st.ports.join('\n');
    $('station-ports-note').hidden = !st.portsFromCommandLine;
    $('station-ports-help').textContent = st.portHelp;
    $('station-ports').placeholder = st.portExample;
    $('station-path').value = st.path;
    $('station-filter').value = st.aprsIsFilter;
    // The passcode is never sent to the page: an empty field keeps it.
    $('station-passcode').value = '';
    $('station-passcode').placeholder = st.aprsIsPasscodeSet ? 'set; empty keeps it' : 'none';
    facts($('setup-station'), [['Symbol', st.symbol], ['Status text', st.status],
      ['Map', st.mapFile || 'world map'],
      ['Web console', (s.http.inForce || s.http.listen) + (s.http.public ? ', public pages' : '')],
      ['History kept', s.http.historyDays + ' days']]);
  },

  async statistics() {
    const s = await api('/api/statistics');
    if (!s.available) {
      $('stats-note').textContent = 'No history: ' + s.problem;
      return;
    }
    $('stats-note').textContent = '';
    const now = new Date(s.now);
    barChart($('chart-hours'), s.perHour, (i) => {
      const d = new Date(now.getTime() - (24 - i) * 3600e3); return String(d.getHours()).padStart(2, '0');
    });
    barChart($('chart-days'), s.perDay, (i) => {
      const d = new Date(now.getTime() - (30 - i) * 86400e3); return String(d.getDate());
    });
    const all = new Map();
    for (const c of s.commands30d) all.set(c.command, [0, c.count]);
    for (const c of s.commands24h) all.set(c.command, [c.count, (all.get(c.command) || [0, c.count])[1]]);
    fillRows($('stats-commands'), [...all.entries()], (tr, [cmd, [a, b]]) => {
      cell(tr, cmd, 'mono'); cell(tr, a); cell(tr, b);
    });
    $('stats-st24').textContent = s.stations24h;
    $('stats-st30').textContent = s.stations30d;
  },
};

const svgNS = 'http://www.w3.org/2000/svg';
function svg(tag, attrs, text) {
  const e = document.createElementNS(svgNS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

function barChart(box, values, label) {
  const w = 18, h = 120, top = 14;
  const max = Math.max(1, ...values);
  const chart = svg('svg', { class: 'chart', width: values.length * w + 10, height: h + top + 16 });
  values.forEach((v, i) => {
    const bh = Math.round(v / max * h);
    chart.appendChild(svg('rect', { x: i * w + 5, y: top + h - bh, width: w - 4, height: bh }));
    if (v) chart.appendChild(svg('text', { x: i * w + 6, y: top + h - bh - 2 }, String(v)));
    chart.appendChild(svg('text', { x: i * w + 6, y: top + h + 12 }, label(i)));
  });
  box.replaceChildren(chart);
}

// ------------------------------------------------------------------ traffic
function addTraffic(p, live) {
  const call = $('traffic-call').value.trim().toUpperCase();
  if (live && call && p.source.toUpperCase() !== call && p.addressee.toUpperCase() !== call) return;
  const rows = $('traffic-rows');
  const tr = document.createElement('tr');
  cell(tr, new Date(p.time).toLocaleTimeString()); cell(tr, p.port); cell(tr, p.direction); cell(tr, p.text);
  rows.insertBefore(tr, rows.firstChild);
  while (rows.children.length > 500) rows.removeChild(rows.lastChild);
}

function openLive() {
  if (state.live && state.live.readyState <= 1) return;
  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/api/traffic/live');
  ws.onopen = () => { $('traffic-live').textContent = 'live'; };
  ws.onclose = () => { $('traffic-live').textContent = 'not live'; state.live = null; };
  ws.onmessage = (ev) => { try { addTraffic(JSON.parse(ev.data), true); } catch (e) { /* not ours */ } };
  state.live = ws;
}

// ------------------------------------------------------------------ map
function mapSize() {
  const img = $('map-image');
  return { w: img.naturalWidth, h: img.naturalHeight };
}

async function drawMap() {
  const { w, h } = mapSize();
  if (!w || !h) return;
  const m = await api('/api/map?w=' + w + '&h=' + h);
  state.map = m;
  const overlay = $('map-overlay');
  overlay.setAttribute('width', w); overlay.setAttribute('height', h);
  overlay.replaceChildren();
  for (const o of m.objects) {
    const g = svg('g', { 'data-name': o.name });
    g.appendChild(svg('circle', { cx: o.x, cy: o.y, r: m.ringRadius }));
    g.appendChild(svg('text', { x: o.x, y: o.y }, o.name));
    overlay.appendChild(g);
  }
  if (!m.calibrated) say('Problem Loading Map Information', true);
}

let pointerTimer = null;
function mapPoint(ev) {
  const img = $('map-image');
  const r = img.getBoundingClientRect();
  return { x: (ev.clientX - r.left) * img.naturalWidth / r.width, y: (ev.clientY - r.top) * img.naturalHeight / r.height };
}

function setUpMap() {
  const wrap = $('map-wrap');
  wrap.addEventListener('mousemove', (ev) => {
    const p = mapPoint(ev);
    clearTimeout(pointerTimer);
    pointerTimer = setTimeout(async () => {
      const { w, h } = mapSize();
      try {
        const r = await api('/api/map/pointer?x=' + p.x.toFixed(1) + '&y=' + p.y.toFixed(1) + '&w=' + w + '&h=' + h);
        $('map-caption').textContent = r.caption;
        document.title = r.caption;
      } catch (e) { /* the caption waits for the next move */ }
    }, 40);
  });
  wrap.addEventListener('click', (ev) => {
    state.click = mapPoint(ev);
    $('place-dialog').showModal();
  });
  $('place-form').addEventListener('submit', async (ev) => {
    const ok = ev.submitter && ev.submitter.value === 'ok';
    if (!ok || !state.click) return;
    const { w, h } = mapSize();
    if (await change('/api/map/place', { x: state.click.x, y: state.click.y, w, h,
      name: $('place-name').value, text: $('place-text').value })) drawMap();
  });
}

// ------------------------------------------------------------------ forms
function setUpForms() {
  $('login-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    try {
      const r = await api('/api/login', { method: 'POST', json: { password: $('password').value } });
      state.csrf = r.csrf;
      $('password').value = '';
      $('login').hidden = true;
      $('logout').hidden = false;
      say('');
      show(state.page);
    } catch (e) { say(e.message, true); }
  });
  $('logout').addEventListener('click', async () => {
    await change('/api/logout', {});
    state.csrf = '';
    location.reload();
  });
  $('traffic-filter').addEventListener('submit', (ev) => { ev.preventDefault(); pages.traffic().catch((e) => say(e.message, true)); });
  $('objects-rows').addEventListener('click', async (ev) => {
    const b = ev.target.closest('button');
    if (!b) return;
    const name = b.dataset.name;
    let done = false;
    if (b.dataset.action === 'delete') {
      if (confirm('Delete ' + name + '?')) done = await change('/api/objects/delete', { name });
    } else if (b.dataset.action === 'rename') {
      const n = prompt('Please enter the name of the command you wish this object to respond to', name);
      if (n !== null) done = await change('/api/objects/rename', { name, newName: n });
    } else {
      const row = b.closest('tr');
      const t = prompt('Please enter the text which supports this command, upto 55 characters', row.children[1].textContent);
      if (t !== null) done = await change('/api/objects/text', { name, text: t });
    }
    if (done) pages.objects();
  });
  $('add-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    if (await change('/api/objects/add', { name: $('add-name').value, text: $('add-text').value,
      lat: $('add-lat').value, lon: $('add-lon').value })) pages.objects();
  });
  $('import-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const f = $('import-file').files[0];
    if (!f) return;
    try {
      const r = await api('/api/objects/import?name=' + encodeURIComponent(f.name),
        { method: 'POST', body: await f.arrayBuffer(), headers: { 'Content-Type': 'application/octet-stream' } });
      say(r.message);
      pages.objects();
    } catch (e) { say(e.message, true); }
  });
  $('setup-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const body = {};
    for (const k of ['CALLSIGN', 'GUIDEPOST_LAT', 'GUIDEPOST_LON', 'INFO_OBJECT_CALL', 'INFO_OBJECT_TEXT', 'DEFAULT_PATH'])
      body[k] = $(k).value;
    body.BROADCAST_ENABLED = $('BROADCAST_ENABLED').checked;
    if (await change('/api/setup', body)) pages.setup();
  });
  $('station-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const body = {
      callsign: $('station-callsign').value, latitude: $('station-latitude').value,
      longitude: $('station-longitude').value, path: $('station-path').value,
      aprsIsFilter: $('station-filter').value, aprsIsPasscode: $('station-passcode').value,
      ports: $('station-ports').value.split('\n').map((l) => l.trim()).filter((l) => l),
    };
    if (await change('/api/setup/station', body)) pages.setup();
  });
}

// ------------------------------------------------------------------ frame
function showLogin(why) {
  $('login').hidden = false;
  for (const p of document.querySelectorAll('.page')) p.hidden = true;
  if (why) $('login-note').textContent = why;
}

async function show(page) {
  if (!pages[page]) page = 'status';
  state.page = page;
  for (const a of document.querySelectorAll('#nav a')) a.classList.toggle('current', a.dataset.page === page);
  for (const p of document.querySelectorAll('.page')) p.hidden = p.id !== 'page-' + page;
  try {
    await pages[page]();
  } catch (e) {
    say(e.message, true);
  }
}

async function start() {
  setUpForms();
  setUpMap();
  const s = await api('/api/session');
  state.csrf = s.csrf;
  $('logout').hidden = !s.loggedIn;
  if (!s.passwordSet) $('login-note').textContent = 'No password is set: set one with guidepostd --set-web-password as the user the program runs as (for the installed service, as root: runuser -u guidepost -- guidepostd --set-web-password), then restart it';
  window.addEventListener('hashchange', () => show(location.hash.slice(1)));
  if (!s.loggedIn && !s.publicPages) showLogin();
  else show(location.hash.slice(1) || 'status');
  setInterval(() => { if (state.page === 'status' && $('login').hidden) pages.status().catch(() => {}); }, 5000);
}

document.addEventListener('DOMContentLoaded', () => { start().catch((e) => say(e.message, true)); });
