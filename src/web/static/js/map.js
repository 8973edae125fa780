// The Map page: the station's map image on a Leaflet map at its
// calibration, the objects and stations heard as markers whose labels make
// room for each other, the pointer's position, and a click (or Enter at the
// cross) to place a new object with the map window's prompts and checks.
import { $, api, change, say, counter } from './common.js';
import { t } from './i18n.js';

/* global L */
const m = { map: null, image: null, size: null, info: null, objects: null, heard: null, focus: '', keyboard: false };

// Between positions and the image's own pixels, through the map's
// projection: on a tile map the image is stretched as the tiles are.
function toPixel(latlng) {
  const i = m.info, map = m.map;
  const nw = map.project([i.north, i.west], 0), se = map.project([i.south, i.east], 0);
  const p = map.project(latlng, 0);
  return { x: (p.x - nw.x) / (se.x - nw.x) * m.size.w, y: (p.y - nw.y) / (se.y - nw.y) * m.size.h };
}

function onImage(px) {
  return px.x >= 0 && px.y >= 0 && px.x <= m.size.w && px.y <= m.size.h;
}

function loadImage() {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve({ w: img.naturalWidth, h: img.naturalHeight });
    img.onerror = () => reject(new Error(t('The station has no map')));
    img.src = '/api/map/image';
  });
}

// Labels that would cover one already shown are hidden until the map is
// zoomed in far enough for them; the marker stays.
function declutter() {
  const shown = [];
  const layers = [];
  for (const group of [m.objects, m.heard]) if (group) group.eachLayer((l) => layers.push(l));
  layers.sort((a, b) => (b.options.priority || 0) - (a.options.priority || 0));
  for (const l of layers) {
    const tip = l.getTooltip && l.getTooltip();
    const el = tip && tip.getElement();
    if (!el) continue;
    el.classList.remove('hidden-label');
    const r = el.getBoundingClientRect();
    const box = { l: r.left - 2, r: r.right + 2, t: r.top - 1, b: r.bottom + 1 };
    const hit = shown.some((s) => box.l < s.r && box.r > s.l && box.t < s.b && box.b > s.t);
    if (hit) el.classList.add('hidden-label'); else shown.push(box);
  }
}

function marker(latlng, label, cls, priority) {
  // The station and a station looked for lie above the others.
  const pane = cls === 'station' || cls === 'focus' ? 'front' : 'overlayPane';
  const mk = L.circleMarker(latlng, { radius: cls === 'station' ? 8 : 6, className: 'mk-' + cls, priority, pane });
  mk.bindTooltip(label, { permanent: true, direction: 'right', className: 'label-' + cls, offset: [6, 0] });
  return mk;
}

async function drawObjects() {
  const i = await api('/api/map?w=' + m.size.w + '&h=' + m.size.h);
  m.info = i;
  m.objects.clearLayers();
  for (const o of i.objects) {
    const mk = marker([o.lat, o.lon], o.name, 'object', 2);
    mk.bindPopup(() => { const d = document.createElement('div'); d.textContent = o.name + ': ' + o.text; return d; });
    mk.options.name = o.name;
    m.objects.addLayer(mk);
  }
  if (i.station && typeof i.station.lat === 'number')
    m.objects.addLayer(marker([i.station.lat, i.station.lon], i.station.callsign, 'station', 3));
  if (!i.calibrated) say('Problem Loading Map Information', true);
  setTimeout(declutter, 0);
}

async function drawHeard() {
  let h;
  try { h = await api('/api/heard?hours=720'); } catch { return; }
  m.heard.clearLayers();
  for (const s of h.stations) {
    if (typeof s.lat !== 'number') continue;
    const focus = s.callsign === m.focus;
    const mk = marker([s.lat, s.lon], s.callsign, focus ? 'focus' : 'heard', focus ? 4 : 1);
    mk.options.callsign = s.callsign;
    m.heard.addLayer(mk);
    if (focus) m.map.setView([s.lat, s.lon], Math.max(m.map.getZoom(), 9), { animate: false });
  }
  setTimeout(declutter, 0);
}

let pointerTimer = null;
function showPointer(latlng) {
  const px = toPixel(latlng);
  $('map-pointer').textContent = t('Lat %1 Long %2', latlng.lat.toFixed(4), latlng.lng.toFixed(4));
  clearTimeout(pointerTimer);
  pointerTimer = setTimeout(async () => {
    try {
      const r = await api('/api/map/pointer?x=' + px.x.toFixed(1) + '&y=' + px.y.toFixed(1) + '&w=' + m.size.w + '&h=' + m.size.h);
      $('map-caption').textContent = r.caption;
      document.title = r.caption;
    } catch { /* the caption waits for the next move */ }
  }, 40);
}

function askToPlace(latlng) {
  const px = toPixel(latlng);
  if (!onImage(px)) { say(t('Click on the map image to place an object'), true); return; }
  m.click = px;
  $('place-dialog').showModal();
}

async function build() {
  m.size = await loadImage();
  const first = await api('/api/map?w=' + m.size.w + '&h=' + m.size.h);
  m.info = first;
  // A map image is flat in degrees: shown as it is, unless it lies over
  // tiles, which are drawn in the web's Mercator projection.
  const tiles = first.tiles || '';
  m.map = L.map('map', { crs: tiles ? L.CRS.EPSG3857 : L.CRS.EPSG4326, zoomSnap: 0.5, minZoom: tiles ? 1 : -1, maxZoom: 19, attributionControl: !!tiles });
  const bounds = L.latLngBounds([first.south, first.west], [first.north, first.east]);
  if (tiles) L.tileLayer(tiles, { maxZoom: 19, attribution: new URL(tiles.replace(/[{}]/g, '')).host }).addTo(m.map);
  m.image = L.imageOverlay('/api/map/image', bounds, { alt: t("The station's map") }).addTo(m.map);
  m.map.createPane('front').style.zIndex = 450;
  m.objects = L.layerGroup().addTo(m.map);
  m.heard = L.layerGroup().addTo(m.map);
  // The whole image fits; a map of a continent or more opens closer in,
  // at the station.
  m.map.fitBounds(bounds, { animate: false });
  let zoom = m.map.getZoom();
  if (first.east - first.west > 60) zoom += 2;
  const st = first.station;
  // Not animated: an animation still running would end at its own view.
  m.map.setView(st && typeof st.lat === 'number' ? [st.lat, st.lon] : bounds.getCenter(), zoom, { animate: false });
  m.map.on('mousemove', (ev) => { m.keyboard = false; showPointer(ev.latlng); });
  m.map.on('click', (ev) => askToPlace(ev.latlng));
  m.map.on('zoomend moveend', () => {
    declutter();
    if (m.keyboard) showPointer(m.map.getCenter());
  });
  const box = $('map');
  box.addEventListener('keydown', (ev) => {
    m.keyboard = true;
    $('map-cross').hidden = false;
    if (ev.key === 'Enter' && ev.target === box) { ev.preventDefault(); askToPlace(m.map.getCenter()); }
  });
  box.addEventListener('focus', () => { m.keyboard = true; $('map-cross').hidden = false; showPointer(m.map.getCenter()); });
  box.addEventListener('blur', () => { $('map-cross').hidden = true; });
}

export async function map(params) {
  m.focus = (params.get('call') || '').toUpperCase();
  say('');
  if (!m.map) await build();
  else m.map.invalidateSize();
  await drawObjects();
  await drawHeard();
}

export function setUpMap() {
  counter($('place-text'), $('place-count'), 55);
  $('place-dialog').addEventListener('close', () => $('map').focus());
  $('place-form').addEventListener('submit', async (ev) => {
    const ok = ev.submitter && ev.submitter.value === 'ok';
    if (!ok || !m.click) return;
    if (await change('/api/map/place', { x: m.click.x, y: m.click.y, w: m.size.w, h: m.size.h,
      name: $('place-name').value, text: $('place-text').value })) drawObjects();
  });
}

// For the tests and the keyboard: the Leaflet map, once built.
export function leafletMap() { return m.map; }
