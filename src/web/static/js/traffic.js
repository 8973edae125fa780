// The Traffic page: packets decoded, newest first, filtered by callsign and
// type, paged back through the history, new ones as they happen.
import { $, api, cell, when, position, labelCells } from './common.js';
import { t } from './i18n.js';

const view = { next: 0, shown: 0, live: null };

function filters() {
  return { call: $('traffic-call').value.trim().toUpperCase(), type: $('traffic-type').value };
}

function row(p) {
  const tr = document.createElement('tr');
  tr.dataset.type = p.type;
  cell(tr, when(p.time), 'nowrap'); cell(tr, p.port); cell(tr, p.direction);
  cell(tr, t(p.type)); cell(tr, p.from, 'mono');
  cell(tr, p.name ? p.name : p.to, 'mono');
  cell(tr, p.comment);
  cell(tr, position(p.lat, p.lon), 'nowrap');
  // The line exactly as it was heard or sent, spaces and all.
  cell(tr, p.text, 'raw mono');
  return tr;
}

function matches(p, f) {
  if (f.type && p.type !== f.type) return false;
  if (f.call && p.source.toUpperCase() !== f.call && p.addressee.toUpperCase() !== f.call) return false;
  return true;
}

function note() {
  $('traffic-note').textContent = t('%1 packets shown', view.shown) + (view.next ? '' : ' - ' + t('nothing older'));
  $('traffic-older').hidden = !view.next;
}

async function load(older) {
  const f = filters();
  let q = '/api/traffic?limit=100&call=' + encodeURIComponent(f.call) + '&type=' + encodeURIComponent(f.type);
  if (older) q += '&before=' + view.next;
  const r = await api(q);
  const rows = $('traffic-rows');
  if (!older) { rows.replaceChildren(); view.shown = 0; }
  // The answer is oldest first; the table is newest first.
  for (const p of [...r.packets].reverse()) rows.appendChild(row(p));
  view.shown += r.packets.length;
  view.next = r.next;
  labelCells($('traffic-table'));
  note();
}

function addLive(p) {
  if (!matches(p, filters())) return;
  const rows = $('traffic-rows');
  rows.insertBefore(row(p), rows.firstChild);
  labelCells($('traffic-table'));
  view.shown += 1;
  note();
}

function openLive() {
  if (view.live && view.live.readyState <= 1) return;
  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/api/traffic/live');
  ws.onopen = () => { $('traffic-live').textContent = t('live'); };
  ws.onclose = () => { $('traffic-live').textContent = t('not live'); view.live = null; };
  ws.onmessage = (ev) => { try { addLive(JSON.parse(ev.data)); } catch { /* not ours */ } };
  view.live = ws;
}

export async function traffic() {
  await load(false);
  openLive();
}

export function setUpTraffic(fail) {
  const raw = () => $('traffic-table').classList.toggle('show-raw', $('traffic-raw').checked);
  $('traffic-raw').addEventListener('change', raw);
  raw();
  $('traffic-filter').addEventListener('submit', (ev) => { ev.preventDefault(); load(false).catch(fail); });
  $('traffic-type').addEventListener('change', () => load(false).catch(fail));
  $('traffic-older').addEventListener('click', () => load(true).catch(fail));
}
