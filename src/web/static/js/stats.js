// The Statistics page: queries per hour and per day drawn with a scale,
// per command, per station and packets per port.
import { $, api, cell, fillRows, labelCells } from './common.js';
import { t } from './i18n.js';

const svgNS = 'http://www.w3.org/2000/svg';
function svg(tag, attrs, text) {
  const e = document.createElementNS(svgNS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// A step of 1, 2 or 5 times a power of ten giving at most four lines.
function step(max) {
  for (let p = 1; ; p *= 10)
    for (const s of [1, 2, 5]) if (max / (s * p) <= 4) return s * p;
}

export function barChart(box, values, label) {
  const w = 18, h = 120, top = 10, left = 34, bottom = 18;
  const max = Math.max(1, ...values);
  const s = step(max), ceiling = Math.ceil(max / s) * s;
  const width = left + values.length * w + 6;
  const chart = svg('svg', { class: 'chart', viewBox: '0 0 ' + width + ' ' + (h + top + bottom), role: 'img' });
  for (let v = 0; v <= ceiling; v += s) {
    const y = top + h - v / ceiling * h;
    chart.appendChild(svg('line', { x1: left - 3, x2: width, y1: y, y2: y, class: v ? 'grid' : 'axis' }));
    chart.appendChild(svg('text', { x: left - 6, y: y + 3, class: 'scale' }, String(v)));
  }
  values.forEach((v, i) => {
    const bh = v / ceiling * h;
    const bar = svg('rect', { x: left + i * w + 2, y: top + h - bh, width: w - 4, height: bh });
    bar.appendChild(svg('title', {}, label(i) + ': ' + v));
    chart.appendChild(bar);
    // Every other label from the last, so the current one always has its own.
    if ((values.length - 1 - i) % 2 === 0 || values.length <= 24) chart.appendChild(svg('text', { x: left + i * w + w / 2, y: top + h + 13, class: 'tick' }, label(i)));
  });
  chart.setAttribute('aria-label', values.map((v, i) => label(i) + ': ' + v).join(', '));
  const parts = [chart];
  if (values.every((v) => !v)) {
    const p = document.createElement('p'); p.className = 'hint'; p.textContent = t('Nothing yet'); parts.push(p);
  }
  box.replaceChildren(...parts);
}

function pairs(a24, a30) {
  const all = new Map();
  for (const c of a30) all.set(c.command, [0, c.count]);
  for (const c of a24) all.set(c.command, [c.count, (all.get(c.command) || [0, c.count])[1]]);
  return [...all.entries()];
}

function emptyRow(tbody, columns) {
  if (tbody.children.length) return;
  const tr = document.createElement('tr');
  const td = cell(tr, t('Nothing yet'), 'hint');
  td.colSpan = columns;
  tbody.appendChild(tr);
}

export async function statistics() {
  const [s, more] = await Promise.all([api('/api/statistics'), api('/api/statistics/stations')]);
  if (!s.available) {
    $('stats-note').textContent = t('No history: %1', s.problem);
    return;
  }
  $('stats-note').textContent = '';
  const now = new Date(s.now);
  // The last bucket ends now: it is the current hour and the current day.
  barChart($('chart-hours'), s.perHour, (i) => {
    const d = new Date(now.getTime() - (23 - i) * 3600e3); return String(d.getHours()).padStart(2, '0');
  });
  barChart($('chart-days'), s.perDay, (i) => {
    const d = new Date(now.getTime() - (29 - i) * 86400e3); return String(d.getDate());
  });
  fillRows($('stats-commands'), pairs(s.commands24h, s.commands30d), (tr, [cmd, [a, b]]) => {
    cell(tr, cmd, 'mono'); cell(tr, a); cell(tr, b);
  });
  emptyRow($('stats-commands'), 3);
  fillRows($('stats-senders'), pairs(more.senders24h, more.senders30d), (tr, [call, [a, b]]) => {
    cell(tr, call, 'mono'); cell(tr, a); cell(tr, b);
  });
  emptyRow($('stats-senders'), 3);
  const ports = new Map();
  for (const p of more.ports30d) ports.set(p.port, [0, 0, p.received, p.sent]);
  for (const p of more.ports24h) { const r = ports.get(p.port) || [0, 0, 0, 0]; r[0] = p.received; r[1] = p.sent; ports.set(p.port, r); }
  fillRows($('stats-ports'), [...ports.entries()], (tr, [port, r]) => {
    cell(tr, port); for (const v of r) cell(tr, v);
  });
  emptyRow($('stats-ports'), 5);
  $('stats-st24').textContent = s.stations24h;
  $('stats-st30').textContent = s.stations30d;
  for (const id of ['stats-commands', 'stats-senders', 'stats-ports']) labelCells($(id).closest('table'));
}
