// What every page shares: the JSON calls with the session's CSRF token, the
// message line, table rows, and dates with their zone.
import { t, lang } from './i18n.js';

export const state = { csrf: '', page: 'status' };
export const $ = (id) => document.getElementById(id);

export function say(text, isError) {
  const m = $('message');
  m.textContent = text || '';
  m.className = isError ? 'error' : '';
}

let onLoggedOut = () => {};
export function whenLoggedOut(f) { onLoggedOut = f; }

export async function api(path, options = {}) {
  const o = Object.assign({ credentials: 'same-origin', headers: {} }, options);
  if (o.method && o.method !== 'GET') o.headers['X-CSRF-Token'] = state.csrf;
  if (o.json !== undefined) {
    o.headers['Content-Type'] = 'application/json';
    o.body = JSON.stringify(o.json);
  }
  const r = await fetch(path, o);
  let body = {};
  try { body = await r.json(); } catch { body = {}; }
  if (r.status === 401) onLoggedOut(body.error);
  if (!r.ok) {
    const e = new Error(body.error || ('HTTP ' + r.status));
    e.status = r.status;
    throw e;
  }
  return body;
}

// A change: its answer goes to the message line, or beside the form when
// errorBox is given. True when it was done.
export async function change(path, json, errorBox) {
  if (errorBox) errorBox.textContent = '';
  try {
    const r = await api(path, { method: 'POST', json });
    say(r.message || t('Done'));
    return true;
  } catch (e) {
    if (errorBox) { errorBox.textContent = e.message; say(''); } else say(e.message, true);
    return false;
  }
}

export function cell(row, text, cls) {
  const td = document.createElement('td');
  td.textContent = text === undefined || text === null ? '' : String(text);
  if (cls) td.className = cls;
  row.appendChild(td);
  return td;
}

export function fillRows(tbody, items, fill) {
  tbody.replaceChildren();
  for (const it of items) {
    const tr = document.createElement('tr');
    fill(tr, it);
    tbody.appendChild(tr);
  }
}

// Cells of a table that stacks on a phone carry their column's title.
export function labelCells(table) {
  const heads = [...table.querySelectorAll('thead th')].map((th) => th.textContent.trim());
  for (const tr of table.querySelectorAll('tbody tr'))
    [...tr.children].forEach((td, i) => { if (heads[i]) td.dataset.label = heads[i]; });
}

export function facts(dl, pairs) {
  dl.replaceChildren();
  for (const [k, v] of pairs) {
    const dt = document.createElement('dt'); dt.textContent = k;
    const dd = document.createElement('dd'); dd.textContent = String(v);
    dl.append(dt, dd);
  }
}

export function button(label, data) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = label;
  Object.assign(b.dataset, data);
  return b;
}

const stamp = new Intl.DateTimeFormat(lang, {
  year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit',
  second: '2-digit', timeZoneName: 'short',
});
// Date and time with the zone they are in.
export function when(iso) {
  const d = new Date(iso);
  return isNaN(d) ? '' : stamp.format(d);
}

export function duration(s) {
  const d = Math.floor(s / 86400), h = Math.floor(s % 86400 / 3600), m = Math.floor(s % 3600 / 60);
  return (d ? d + ' ' + t('d') + ' ' : '') + h + ' ' + t('h') + ' ' + m + ' ' + t('min');
}

export function position(lat, lon) {
  if (typeof lat !== 'number' || typeof lon !== 'number') return '';
  return Math.abs(lat).toFixed(4) + (lat < 0 ? ' S ' : ' N ') + Math.abs(lon).toFixed(4) + (lon < 0 ? ' W' : ' E');
}

// Sorts items by key, numbers as numbers and missing values last.
export function sortBy(items, key, descending) {
  const sign = descending ? -1 : 1;
  return [...items].sort((a, b) => {
    const x = a[key], y = b[key];
    if (x === undefined || x === null || x === '') return 1;
    if (y === undefined || y === null || y === '') return -1;
    if (typeof x === 'number' && typeof y === 'number') return sign * (x - y);
    return sign * String(x).localeCompare(String(y));
  });
}

// Sort buttons in a table's head: a click sorts by its column, a second
// click the other way round.
export function sortable(table, sort, redraw) {
  table.querySelector('thead').addEventListener('click', (ev) => {
    const b = ev.target.closest('button[data-sort]');
    if (!b) return;
    sort.descending = sort.key === b.dataset.sort ? !sort.descending : false;
    sort.key = b.dataset.sort;
    for (const th of table.querySelectorAll('thead th')) th.removeAttribute('aria-sort');
    b.closest('th').setAttribute('aria-sort', sort.descending ? 'descending' : 'ascending');
    redraw();
  });
}

// "12 / 55" beside a field, marked when over the limit.
export function counter(input, out, limit) {
  const update = () => {
    out.textContent = input.value.length + ' / ' + limit;
    out.classList.toggle('over', input.value.length > limit);
  };
  input.addEventListener('input', update);
  update();
  return update;
}
