// The Stations heard page: each station's last packet, port and channel,
// packets, last position with distance and bearing, and what it asked and
// was answered; sorted by any column, filtered by callsign.
import { $, api, cell, fillRows, when, position, sortBy, sortable, button, labelCells } from './common.js';
import { t } from './i18n.js';

const view = { stations: [], sort: { key: 'last', descending: true } };

const compass = ['N', 'NE', 'E', 'SE', 'S', 'SW', 'W', 'NW'];

function draw() {
  const call = $('heard-call').value.trim().toUpperCase();
  const shown = view.stations.filter((s) => !call || s.callsign.includes(call));
  fillRows($('heard-rows'), sortBy(shown, view.sort.key, view.sort.descending), (tr, s) => {
    tr.dataset.call = s.callsign;
    cell(tr, s.callsign, 'mono');
    cell(tr, when(s.last), 'nowrap');
    cell(tr, s.port + (s.portName ? ' ' + s.portName : '') + (s.channel !== undefined ? ', ' + t('channel %1', s.channel) : ''));
    cell(tr, s.packets);
    cell(tr, position(s.lat, s.lon), 'nowrap');
    cell(tr, typeof s.distanceKm === 'number' ? s.distanceKm.toFixed(1) + ' km' : '');
    cell(tr, typeof s.bearing === 'number' ? Math.round(s.bearing) + '° ' + compass[Math.round(s.bearing / 45) % 8] : '');
    cell(tr, s.asked.map((q) => q.command + ' → ' + (q.answered.length ? q.answered.join(' ') : t('nothing sent'))).join('; '));
    const td = cell(tr, '');
    if (typeof s.lat === 'number') td.appendChild(button(t('Map'), { action: 'map', call: s.callsign }));
    td.appendChild(button(t('Messages'), { action: 'talk', call: s.callsign }));
  });
  labelCells($('heard-table'));
  $('heard-note').textContent = t('%1 stations', shown.length)
    + (view.problem ? '; ' + t('No history: %1', view.problem) : '');
}

export async function heard() {
  const r = await api('/api/heard?hours=' + $('heard-hours').value);
  // Without a history the station's own list is still there, without what
  // was asked.
  view.stations = r.stations;
  view.problem = r.problem;
  draw();
}

export function setUpHeard(fail) {
  sortable($('heard-table'), view.sort, draw);
  $('heard-filter').addEventListener('submit', (ev) => { ev.preventDefault(); heard().catch(fail); });
  $('heard-call').addEventListener('input', draw);
  $('heard-hours').addEventListener('change', () => heard().catch(fail));
  $('heard-rows').addEventListener('click', (ev) => {
    const b = ev.target.closest('button[data-action]');
    if (!b) return;
    location.hash = (b.dataset.action === 'map' ? '#map?call=' : '#talk?call=') + encodeURIComponent(b.dataset.call);
  });
}

// The callsigns heard, for the Messages page's list.
export function heardCallsigns() { return view.stations.map((s) => s.callsign); }
